// The plug-in's XML document: the whole text as one byte string, a flat index of element records
// holding offsets into it, a position and a result text. Nothing here builds a node tree; edits
// replace byte ranges and correct the stored offsets.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Node kinds. Single bits, so that a set of kinds is a mask; the mask 0 means every kind.
struct XmlNodeType {
    enum : int {
        Element = 1,
        Text = 2,
        Whitespace = 4,
        CDataSection = 8,
        ProcessingInstruction = 16,
        Comment = 32,
        DocumentType = 64,
        UnmatchedEndTag = 128,
        MalformedNode = 0x8000,
    };
};

// What ScanNode answers besides the kinds Element to DocumentType.
struct ScanResult {
    enum : int {
        EndTag = 0,
        Malformed = -1,
        EndOfText = -2,
    };
};

// The only document flag with a meaning.
struct DocumentFlags {
    enum : int { IgnoreCase = 8 };
};

// The flags word of an element record: the level below the flags.
struct ElementFlags {
    enum : int {
        LevelMask = 0xFFFF,
        Released = 0x20000,
        FirstChild = 0x80000,
        Unended = 0x100000,
        ContentIllFormed = 0x200000,
        IllFormed = 0x800000,
    };
};

// Bits of the edit operations; bits not listed are ignored.
struct XmlEditFlags {
    enum : int {
        AsCData = 0x1,
        NoLineBreaks = 0x2,
        SpacedEmptyTag = 0x4,
        KeepReferences = 0x8,
        NoEndTag = 0x10,
        EscapeQuotes = 0x100,
        ReplaceContent = 0x1000,
        InsertBefore = 0x2000,
        AtChildLevel = 0x4000,
    };
};

struct SavedPositionFlags {
    enum : int {
        SavedCurrent = 1,
        SavedChild = 2,
        EntryUsed = 4,
        LastEntry = 8,
    };
};

// One element of the text. Eight 32-bit words; indexes and offsets only, never addresses.
struct ElementRecord {
    // The longest tags the packed tagSizes word holds.
    static constexpr int MaxStartTagLength = 0xFFFFF;
    static constexpr int MaxEndTagLength = 511;

    std::int32_t start;            // offset of the "<"
    std::int32_t length;           // "<" through the end tag's ">", or the start tag alone
    std::int32_t tagSizes;         // start-tag length in bits 0-19 and 21, end-tag length in bits 22-31
    std::int32_t flags;            // level in the low 16 bits, ElementFlags above
    std::int32_t parent;           // 0: the document root
    std::int32_t firstChild;       // 0: none
    std::int32_t nextSibling;      // 0: none; in a released record the next one of the released chain
    std::int32_t previousSibling;  // in the first child: the last sibling, so the backward links form a ring

    void Clear() { *this = ElementRecord{}; }
    int StartTagLength() const { return tagSizes & 0x2FFFFF; }
    void SetStartTagLength(int n)
    {
        tagSizes = static_cast<std::int32_t>((static_cast<std::uint32_t>(tagSizes) & 0xFFD00000u) +
                                             static_cast<std::uint32_t>(n));
    }
    void AddToStartTagLength(int delta)
    {
        tagSizes = static_cast<std::int32_t>(static_cast<std::uint32_t>(tagSizes) + static_cast<std::uint32_t>(delta));
    }
    int EndTagLength() const { return tagSizes >> 22; }
    void SetEndTagLength(int n)
    {
        tagSizes = static_cast<std::int32_t>((static_cast<std::uint32_t>(tagSizes) & 0x2FFFFFu) +
                                             (static_cast<std::uint32_t>(n) << 22));
    }
    bool IsEmptyElement() const { return StartTagLength() == length; }
    int ContentStart() const { return start + StartTagLength(); }
    int ContentLength() const { return length - StartTagLength() - EndTagLength(); }
    int End() const { return start + length; }
    int Level() const { return flags & ElementFlags::LevelMask; }
    void SetLevel(int n)
    {
        flags = static_cast<std::int32_t>((static_cast<std::uint32_t>(flags) & 0xFFFF0000u) | static_cast<std::uint32_t>(n));
    }
};

// The records, in segments of 65,536 so that growing copies at most the last segment in use.
class ElementStore {
public:
    static constexpr int SegmentShift = 16;
    static constexpr int SegmentRecords = 1 << SegmentShift;
    // Segments are plain heap blocks, so that growing the last one may extend it where it lies
    // instead of copying its records.
    struct FreeSegment {
        void operator()(ElementRecord* segment) const { std::free(segment); }
    };
    using Segment = std::unique_ptr<ElementRecord[], FreeSegment>;
    // A segment of that many records, not initialised.
    static Segment NewSegment(int records) { return Resized(nullptr, records); }
    // The segment holding that many records, the old ones kept; the rest not initialised.
    static Segment Resized(Segment segment, int records);

    ElementStore() { Clear(); }
    ElementStore(const ElementStore&) = delete;
    ElementStore& operator=(const ElementStore&) = delete;

    void Clear();
    void FreeSegments();
    void Reset();
    int SegmentsInUse() const { return ((size - 1) >> SegmentShift) + 1; }
    int Size() const { return size; }
    ElementRecord& At(int index) { return segments[index >> SegmentShift][index & (SegmentRecords - 1)]; }
    const ElementRecord& At(int index) const
    {
        return segments[index >> SegmentShift][index & (SegmentRecords - 1)];
    }

    std::unique_ptr<Segment[]> segments;  // null when the store is empty
    int size;                             // records held: indexes 0 to size - 1
    int segmentCapacity;                  // slots of the segment-pointer array
};

struct SavedPosition {
    std::string name;
    int position = 0;  // an element index
    int flags = 0;     // SavedPositionFlags

    void Assign(const SavedPosition& other) { *this = other; }
};

// Named saved positions in 7 buckets. An empty bucket vector stands for a bucket without array.
class SavedPositionTable {
public:
    static constexpr int BucketCount = 7;
    using Bucket = std::vector<SavedPosition>;

    SavedPositionTable() = default;
    SavedPositionTable(const SavedPositionTable&) = delete;
    SavedPositionTable& operator=(const SavedPositionTable&) = delete;

    void Allocate();
    void Release();
    void FreeBuckets();

    std::unique_ptr<Bucket[]> buckets;  // null until the first save after a parse
};

// One node as the scanner reads it, or an insertion request of the edit operations.
struct NodeRecord {
    static constexpr int EmptyTag = 0x10000;  // the start tag ended with "/>"

    NodeRecord() = default;
    explicit NodeRecord(int flags) : flags(flags) {}

    void Assign(const NodeRecord& other) { *this = other; }

    int type = 0;
    int start = 0;
    int length = 0;
    int flags = 0;
    std::string text;  // element name, instruction target, error message; or the markup of a request
};

// The scanning state over one NUL-terminated text, which the cursor does not own.
struct ScanCursor {
    static constexpr int QuotedValue = 0x8000;  // kept in the cursor's own copy of the flags

    ScanCursor(const std::string& source, int flags) : ScanCursor(source.c_str(), flags) {}
    ScanCursor(std::string&&, int) = delete;  // the cursor would outlive the text
    ScanCursor(const char* text, int flags) : text(text), flags(flags) { Clear(); }

    void Clear()
    {
        nameStart = 0;
        nameEnd = -1;
        nextOffset = 0;
    }
    bool ReadName();
    int NameLength() const { return nameEnd - nameStart + 1; }
    std::string NameText() const;
    bool MatchName(const char* name) const;
    bool MatchName(const std::string& name) const { return MatchName(name.c_str()); }
    bool FindAttribute(const char* name, int n);

    int nameStart;
    int nameEnd;  // inclusive; -1 when clear
    int nextOffset;
    const char* text;
    int flags;
    int matchOffset;
    int matchSpaces;
};

// Reads the node at the cursor's nextOffset: an XmlNodeType kind, or a ScanResult.
int ScanNode(ScanCursor& cursor, NodeRecord& node);
// Skips space, tab, LF and CR; true when the text does not end at the offset reached.
bool SkipSpaces(const char* text, int& offset);

bool ReadFileText(const char* path, std::string& text, std::string* result);
bool WriteFileText(const char* path, const std::string& text, std::string* result);

class XmlDocument {
public:
    XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Model and element store
    void SetPosition(int parent, int current, int child);
    void ResetPosition() { SetPosition(0, 0, 0); }
    void ClearFlags() { documentFlags = 0; }
    // Points currentElementText and childElementText at the records of the two positions.
    void RefreshElementTexts();
    XmlDocument& Assign(const XmlDocument& other);
    bool ReserveElements(int n);
    int AllocateElement()
    {
        if (elements.size == nextFreeElement)
            ReserveElements(0);
        return nextFreeElement++;
    }
    int ReleaseElement(int index);
    int ReleaseSubtree(int index);
    void PruneSavedPositions();

    // Text, load and save
    bool SetDocumentText(const char* text);
    bool LoadFile(const char* path);
    bool SaveFile(const char* path);

    // Parser
    bool ParseDocument();
    bool CheckWellFormed() const;
    int ParseContent(int root, ScanCursor& cursor);

    // Navigation and named positions
    bool FindElement(const char* name);
    bool FindChildElement(const char* name);
    int FindSibling(int parent, int element, const char* name) const;
    bool EnterElement();
    bool LeaveElement();
    int FindNextNode(int mask);
    std::string GetNodeName() const;
    std::string ElementName(int element) const;
    std::string GetElementPath(int element) const;
    bool SaveNamedPosition(const char* name);
    bool RestoreNamedPosition(const char* name);
    static int SavedPositionBucket(const char* name);

    // Escaping and markup builders
    static std::string EscapeMarkup(const char* text, int flags);
    static std::string UnescapeMarkup(const char* text, int length);
    static bool MakeNodeMarkup(std::string& markup, int nodeType, const char* text);
    static std::string WrapCData(const char* text);

    // Text editing and markup insertion
    bool SetText(const char* text, int flags);
    bool SetTextAt(int position, const char* text, int flags);
    bool SetTextNumberAt(int position, int value);
    std::string GetTextAt(int position) const;
    std::string GetInnerMarkupAt(int position) const;
    bool SetInnerMarkup(const char* markup);
    int InsertMarkup(int parent, int& after, NodeRecord& request);
    // False when parent is an empty element whose end tag, once it is opened, would not fit its record.
    bool EndTagFits(int parent) const;
    void ReplaceText(int offset, int length, const std::string& text);
    void ShiftPositions(int position, int delta, bool skipChildren);
    // ShiftPositions over the records handed out before `end`: those from `end` on were made for
    // the change and stand where they belong already.
    void ShiftRecordsBefore(int end, int position, int delta, bool skipChildren);
    void ShiftForNode(int parent, int current, int delta);

    // Attributes
    std::string GetAttributeName(int n) const;
    std::string GetAttributeAt(int position, const char* name) const;
    bool SetAttributeAt(int position, const char* name, const char* value);
    bool SetAttributeNumberAt(int position, const char* name, int value);

    // Element and node insertion
    bool AddElement(const char* name, const char* value, int flags);
    bool AddElementNumber(const char* name, int value, int flags);
    bool AddMarkup(const char* markup, int flags);
    bool AppendNode(int type, const char* text, int flags);
    void LinkElement(int parent, int after, int index);

    // Element and node removal
    std::string GetOuterMarkupAt(int position) const;
    bool RemoveElement();
    bool RemoveChildElement();
    bool RemoveCurrentNode();
    int RemoveElementAt(int position);
    void RemoveNodeAt(int parent, int& current, int& type, int& offset, int& length);
    int UnlinkElement(int index);

    // Only for looking at the text; nothing reads them, and an edit may leave them stale.
    const char* currentElementText = nullptr;  // the current element's "<", null when none
    const char* childElementText = nullptr;    // the child element's "<", null when none
    std::string documentText;
    std::string resultText;  // a byte count, a run-time error text, or the parse's first message
    int parentPosition = 0;  // 0: the document top
    int currentPosition = 0;
    int childPosition = 0;
    int nextFreeElement = 0;  // first index never handed out
    int releasedChain = 0;    // 0: empty
    int currentNodeType = 0;
    int currentNodeOffset = 0;
    int currentNodeLength = 0;
    int documentFlags = 0;
    SavedPositionTable savedPositions;
    ElementStore elements;
};
