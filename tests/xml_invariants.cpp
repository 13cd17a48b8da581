/*
 * Checks an XmlDocument's element records against its text in three ways. Checker walks the tree
 * from record 0 through firstChild and nextSibling links and marks each index in `seen`. It then
 * follows the released chain and requires every handed-out index to be met exactly once, and ends
 * with the positions and the current node. OffsetFault only keeps every live record, link and
 * position inside the text. FreshParseDifference parses the text again into a second document,
 * then compares the two Flatten lists and the two NodeWalk transcripts. NextInDocumentOrder gives
 * the pre-order step that Flatten and NthElement use.
 */
#include "xml_invariants.h"

#include <algorithm>
#include <vector>

namespace {

// IllFormed marks only the record a parse ran under: record 0, or a scratch record since released.
constexpr int DefinedFlags =
    ElementFlags::LevelMask | ElementFlags::FirstChild | ElementFlags::Unended | ElementFlags::ContentIllFormed;

// Prefixes a fault with the record's index, so "record 7: level 2, expected 3" names where a walk
// stopped.
std::string At(int index, const std::string& what)
{
    return "record " + std::to_string(index) + ": " + what;
}

class Checker {
public:
    // Keeps references to the document and its text, so the document must outlive the Checker.
    explicit Checker(const XmlDocument& document)
        : doc(document), text(document.documentText), textLength(static_cast<long long>(text.size()))
    {
    }

    // The order matters: Children fills `seen` with every tree index, and ReleasedChain relies on
    // that to find records that are both in the tree and released. Positions runs last, on records
    // already known to be sound.
    std::string Run()
    {
        const int next = doc.nextFreeElement;
        // Indices from 0 up to nextFreeElement - 1 have been handed out; `seen` gets one slot for
        // each.
        if (next < 1 || next > doc.elements.Size())
            return "nextFreeElement " + std::to_string(next) + " outside the store of " +
                   std::to_string(doc.elements.Size());
        seen.assign(static_cast<std::size_t>(next), 0);
        const ElementRecord& root = doc.elements.At(0);
        // The root covers the whole text with no tags, no parent and no siblings, and may carry
        // only the two ill-formed flags.
        if (root.start != 0 || root.length != textLength || root.tagSizes != 0 || root.parent != 0 ||
            root.nextSibling != 0 || root.previousSibling != 0 ||
            (root.flags & ~(ElementFlags::IllFormed | ElementFlags::ContentIllFormed)))
            return At(0, "not a document root over " + std::to_string(textLength) + " bytes");
        seen[0] = 1;
        std::string fault = Children(0);
        if (fault.empty())
            fault = ReleasedChain();
        if (fault.empty())
            fault = Positions();
        return fault;
    }

private:
    // Index 0 is excluded: the root can never be a child or a released record.
    bool Valid(int index) const { return index > 0 && index < doc.nextFreeElement; }

    // Walks the tree without recursion: every element is checked against its parent and its
    // previous sibling, then its own children are queued.
    std::string Children(int top)
    {
        std::vector<int> pending{top};
        while (!pending.empty()) {
            const int parent = pending.back();
            pending.pop_back();
            const ElementRecord& p = doc.elements.At(parent);
            // The children of the root may use the whole text; for any other parent they must lie
            // between its start tag and its end tag.
            const long long from = parent ? p.ContentStart() : 0;
            const long long to = parent ? p.End() - p.EndTagLength() : textLength;
            // Children sit one level below their parent, and the level saturates at LevelMask, so
            // children of a parent already at LevelMask carry LevelMask too.
            const int level = parent ? std::min(p.Level() + 1, static_cast<int>(ElementFlags::LevelMask)) : 0;
            // The earliest start allowed for the next child. It moves to each child's end, so
            // siblings must follow in text order and may touch but not overlap.
            long long after = from;
            int previous = 0;
            for (int e = p.firstChild; e; e = doc.elements.At(e).nextSibling) {
                // Marking in `seen` stops a nextSibling cycle or a child shared by two parents
                // before the loop can run forever.
                if (!Valid(e) || seen[static_cast<std::size_t>(e)])
                    return At(parent, "child link to " + std::to_string(e) + " is out of range or repeated");
                seen[static_cast<std::size_t>(e)] = 1;
                const ElementRecord& r = doc.elements.At(e);
                if (r.parent != parent)
                    return At(e, "parent is " + std::to_string(r.parent) + ", linked under " + std::to_string(parent));
                if (r.flags & ~DefinedFlags)
                    return At(e, "undefined, Released or IllFormed flag bits");
                if (r.Level() != level)
                    return At(e, "level " + std::to_string(r.Level()) + ", expected " + std::to_string(level));
                // The FirstChild flag must be set on the first child only.
                if (bool(r.flags & ElementFlags::FirstChild) != (previous == 0))
                    return At(e, "FirstChild flag does not match its place");
                if (previous && r.previousSibling != previous)
                    return At(e, "previousSibling is not the element before it");
                // This check also keeps r.start and End() inside the text, which Extent relies on
                // when it indexes `text` directly.
                if (r.start < after || r.End() > to)
                    return At(e, "extent lies outside the parent's content or overlaps its previous sibling");
                std::string fault = Extent(e, r);
                if (!fault.empty())
                    return fault;
                after = r.End();
                previous = e;
                // Stack order visits children in reverse, which is harmless because each check
                // only looks at a record, its parent and its previous sibling.
                pending.push_back(e);
            }
            // The previousSibling links form a ring: the first child's previousSibling is the last
            // child. With a single child it points to itself.
            if (p.firstChild && doc.elements.At(p.firstChild).previousSibling != previous)
                return At(p.firstChild, "the first child's previousSibling is not the last child");
        }
        return std::string();
    }

    // Matches the tag lengths against the bytes. A start tag needs at least "<" and ">", and an
    // end tag may be absent (length 0).
    std::string Extent(int e, const ElementRecord& r) const
    {
        const int open = r.StartTagLength();
        const int close = r.EndTagLength();
        if (open < 2 || close < 0 || open + close > r.length)
            return At(e, "tag lengths do not fit the element's length");
        if (text[r.start] != '<' || text[r.start + open - 1] != '>')
            return At(e, "start tag is not enclosed in \"<\" and \">\"");
        // With an end tag, the last `close` bytes must open with "</" and close with ">". Without
        // one, the element is its start tag alone.
        if (close) {
            const std::size_t endTag = static_cast<std::size_t>(r.End() - close);
            if (text.compare(endTag, 2, "</") != 0 || text[static_cast<std::size_t>(r.End() - 1)] != '>')
                return At(e, "end tag is not enclosed in \"</\" and \">\"");
        } else if (r.length != open) {
            return At(e, "content without an end tag");
        }
        // An unended element owns only its start tag, so it has neither an end tag nor children.
        // Any other element lacking an end tag must be self-closing: for "<a/>", open is 4 and
        // text[start + 2] is '/'.
        if (r.flags & ElementFlags::Unended) {
            if (close || r.firstChild)
                return At(e, "unended element with an end tag or children");
        } else if (!close && text[r.start + open - 2] != '/') {
            return At(e, "empty element whose start tag does not end in \"/>\"");
        }
        return std::string();
    }

    // Released records are chained through nextSibling from releasedChain. Each must be a valid
    // index, not yet met in the tree or earlier on the chain, and must carry exactly the Released
    // flags.
    std::string ReleasedChain()
    {
        for (int r = doc.releasedChain; r; r = doc.elements.At(r).nextSibling) {
            if (!Valid(r) || seen[static_cast<std::size_t>(r)])
                return At(r, "released chain reaches a record out of range, in the tree or twice");
            seen[static_cast<std::size_t>(r)] = 1;
            if (doc.elements.At(r).flags != ElementFlags::Released)
                return At(r, "on the released chain without flags exactly Released");
        }
        // Every handed-out index from 1 upward must have been met in exactly one place.
        for (int i = 1; i < doc.nextFreeElement; ++i)
            if (!seen[static_cast<std::size_t>(i)])
                return At(i, "neither in the tree nor released");
        return std::string();
    }

    std::string Positions() const
    {
        // Unlike Valid, this allows 0, which stands for the root or for no position.
        const auto live = [this](int index) {
            return index >= 0 && index < doc.nextFreeElement && !(doc.elements.At(index).flags & ElementFlags::Released);
        };
        if (!live(doc.parentPosition) || !live(doc.currentPosition) || !live(doc.childPosition))
            return "a position names a record out of range or released";
        // The three positions form a chain: current is a child of parent, and child is a child of
        // current.
        if (doc.currentPosition && doc.elements.At(doc.currentPosition).parent != doc.parentPosition)
            return "currentPosition is not a child of parentPosition";
        if (doc.childPosition && doc.elements.At(doc.childPosition).parent != doc.currentPosition)
            return "childPosition is not a child of currentPosition";
        return CurrentNode();
    }

    // On an element or on nothing there is no node; a node (its bytes possibly removed) lies in
    // the gap between the current element, or the start of the parent's content, and the next
    // element.
    std::string CurrentNode() const
    {
        const int type = doc.currentNodeType;
        const int offset = doc.currentNodeOffset;
        const int length = doc.currentNodeLength;
        // With no node of its own (length 0 and kind at most Element), the offset must be 0. The
        // kind must be Element exactly when there is a current element, and 0 otherwise.
        if (!length && type <= XmlNodeType::Element) {
            if (offset || type != (doc.currentPosition ? XmlNodeType::Element : 0))
                return "current node " + std::to_string(type) + " at " + std::to_string(offset) +
                       " does not match the element position";
            return std::string();
        }
        // A node with a length must be of a kind above Element. A kind above Element with length 0
        // goes on to the gap check.
        if (type <= XmlNodeType::Element)
            return "a current node of kind " + std::to_string(type);
        if (doc.childPosition)
            return "a child position while on a node";
        const ElementRecord& parent = doc.elements.At(doc.parentPosition);
        const int current = doc.currentPosition;
        // The gap runs from the current element's end, or from the parent's content start when
        // there is none, to the next element's start or to the parent's content end. For example,
        // with the current element ending at 20 and the next starting at 30, offset 22 with length
        // 8 passes and length 9 fails.
        const long long from = current ? doc.elements.At(current).End() : doc.parentPosition ? parent.ContentStart() : 0;
        const int next = current ? doc.elements.At(current).nextSibling : parent.firstChild;
        const long long to = next                ? doc.elements.At(next).start
                             : doc.parentPosition ? parent.End() - parent.EndTagLength()
                                                  : textLength;
        if (offset < from || offset + length > to)
            return "current node " + std::to_string(offset) + "+" + std::to_string(length) + " outside its gap " +
                   std::to_string(from) + " to " + std::to_string(to);
        return std::string();
    }

    const XmlDocument& doc;
    const std::string& text;
    const long long textLength;
    std::vector<char> seen;
};

}  // namespace

// Pre-order step: descend to the first child, else climb until an ancestor has a next sibling.
// Climbing stops at the root, whose parent and nextSibling are 0, so the result past the last
// element is 0.
int NextInDocumentOrder(const XmlDocument& document, int index)
{
    if (const int child = document.elements.At(index).firstChild)
        return child;
    while (index && !document.elements.At(index).nextSibling)
        index = document.elements.At(index).parent;
    return index ? document.elements.At(index).nextSibling : 0;
}

// n = 0 gives 0, the root; n from 1 up to the element count gives that element in document order.
int NthElement(const XmlDocument& document, int n)
{
    int p = 0;
    for (int i = 0; i < n; ++i)
        p = NextInDocumentOrder(document, p);
    return p;
}

std::string StructureFault(const XmlDocument& document)
{
    // A new Checker on each call, so `seen` never carries over from one document to the next.
    return Checker(document).Run();
}

namespace {

// One element with its record indices replaced by places in document order, so an edited document
// and a fresh parse compare even though their indices differ.
struct Flat {
    int start, length, open, close, level, flags;
    int parent, previous, next, firstChild;  // places in the document-order list, -1 for none
};

// Compares every field; FreshParseDifference uses it to spot the first element that differs.
bool operator==(const Flat& a, const Flat& b)
{
    return a.start == b.start && a.length == b.length && a.open == b.open && a.close == b.close &&
           a.level == b.level && a.flags == b.flags && a.parent == b.parent && a.previous == b.previous &&
           a.next == b.next && a.firstChild == b.firstChild;
}

std::string Describe(const Flat& f)
{
    return "start " + std::to_string(f.start) + " length " + std::to_string(f.length) + " tags " +
           std::to_string(f.open) + "/" + std::to_string(f.close) + " level " + std::to_string(f.level) +
           " flags " + std::to_string(f.flags) + " parent #" + std::to_string(f.parent) + " previous #" +
           std::to_string(f.previous) + " next #" + std::to_string(f.next) + " first child #" +
           std::to_string(f.firstChild);
}

// The elements in document order, links turned into places in that order. Stops on a cycle.
std::vector<Flat> Flatten(const XmlDocument& doc)
{
    std::vector<int> order;
    std::vector<int> place(static_cast<std::size_t>(doc.nextFreeElement), -1);
    // Index 0 and out-of-range indices map to -1, so a root parent reads -1 in both documents
    // alike.
    const auto placeOf = [&](int index) {
        return index > 0 && index < doc.nextFreeElement ? place[static_cast<std::size_t>(index)] : -1;
    };
    // The walk stops on 0, on an index never handed out, or on an index already placed, so a cycle
    // ends the list instead of looping.
    for (int p = NextInDocumentOrder(doc, 0); p > 0 && p < doc.nextFreeElement && placeOf(p) < 0;
         p = NextInDocumentOrder(doc, p)) {
        place[static_cast<std::size_t>(p)] = static_cast<int>(order.size());
        order.push_back(p);
    }
    std::vector<Flat> flat;
    for (const int index : order) {
        const ElementRecord& r = doc.elements.At(index);
        // Of the flags, only FirstChild and Unended are kept; the error flags are left out of the
        // comparison.
        flat.push_back(Flat{r.start, r.length, r.StartTagLength(), r.EndTagLength(), r.Level(),
                            r.flags & (ElementFlags::FirstChild | ElementFlags::Unended), placeOf(r.parent),
                            placeOf(r.previousSibling), placeOf(r.nextSibling), placeOf(r.firstChild)});
    }
    return flat;
}

// Every node the navigation reaches, depth first, one line each.
std::vector<std::string> NodeWalk(const XmlDocument& doc)
{
    // Navigation moves the position fields and `doc` is const, so the walk runs on a second
    // document filled from it by Assign.
    XmlDocument copy;
    copy.Assign(doc);
    copy.ResetPosition();
    std::vector<std::string> lines;
    for (;;) {
        // 0 means this level has no more nodes. LeaveElement then climbs one level, and the walk
        // ends when it cannot.
        const int kind = copy.FindNextNode(0);
        if (!kind) {
            if (!copy.LeaveElement())
                return lines;
            continue;
        }
        std::string line = std::to_string(kind) + " " + copy.GetNodeName();
        if (kind == XmlNodeType::Element) {
            const ElementRecord& r = copy.elements.At(copy.currentPosition);
            line += " " + copy.GetElementPath(copy.currentPosition) + " at " + std::to_string(r.start);
            // Entering right after an element is reported makes its children come next, which
            // gives the depth-first order.
            copy.EnterElement();
        } else {
            line += " at " + std::to_string(copy.currentNodeOffset) + "+" + std::to_string(copy.currentNodeLength);
        }
        lines.push_back(line);
    }
}

}  // namespace

std::string OffsetFault(const XmlDocument& document)
{
    const XmlDocument& doc = document;
    const long long size = static_cast<long long>(doc.documentText.size());
    const int next = doc.nextFreeElement;
    if (next < 1 || next > doc.elements.Size())
        return "nextFreeElement " + std::to_string(next) + " outside the store";
    // handedOut allows 0; live additionally rejects records whose flags equal Released exactly.
    const auto handedOut = [next](int index) { return index >= 0 && index < next; };
    const auto live = [&](int index) {
        return handedOut(index) && doc.elements.At(index).flags != ElementFlags::Released;
    };
    const ElementRecord& root = doc.elements.At(0);
    if (!live(0) || root.start != 0 || root.length != size)
        return At(0, "released or not over the " + std::to_string(size) + " bytes of the text");
    // Record 0 was checked above, so the `i &&` guard keeps the root out of the tag checks.
    for (int i = 0; i < next; ++i) {
        const ElementRecord& r = doc.elements.At(i);
        if (r.flags == ElementFlags::Released)
            continue;
        // Summed in long long, so a large start plus length cannot overflow int before the
        // comparison with the size.
        const long long end = static_cast<long long>(r.start) + r.length;
        // At least its "<": names are read from the byte behind it.
        if (i && (r.start < 0 || r.length < 1 || end > size || r.StartTagLength() < 0 || r.EndTagLength() < 0 ||
                  r.StartTagLength() + r.EndTagLength() > r.length))
            return At(i, "start " + std::to_string(r.start) + ", length " + std::to_string(r.length) +
                             " or its tags outside the text of " + std::to_string(size));
        // A released record keeps its stale offsets, and releasing it again would close the chain.
        if (!live(r.parent) || !live(r.firstChild) || !live(r.nextSibling) || !live(r.previousSibling))
            return At(i, "a link to a record released or never handed out");
    }
    // The positions may be 0, meaning the root or none; this is the only position check here.
    if (!live(doc.parentPosition) || !live(doc.currentPosition) || !live(doc.childPosition))
        return "a position names a record out of range or released";
    // An emptied node keeps its offset, which later edits do not correct and nothing reads.
    if (doc.currentNodeOffset < 0 || doc.currentNodeLength < 0 ||
        (doc.currentNodeLength && static_cast<long long>(doc.currentNodeOffset) + doc.currentNodeLength > size))
        return "current node at " + std::to_string(doc.currentNodeOffset) + ", length " +
               std::to_string(doc.currentNodeLength) + " outside the text of " + std::to_string(size);
    return std::string();
}

std::string FreshParseDifference(const XmlDocument& document)
{
    XmlDocument fresh;
    // Copying documentFlags makes the fresh parse run under the same settings as the document.
    fresh.documentFlags = document.documentFlags;
    fresh.SetDocumentText(document.documentText.c_str());
    // Comparing the root lengths first reports a whole-text mismatch before any element
    // difference.
    if (fresh.elements.At(0).length != document.elements.At(0).length)
        return "document length " + std::to_string(document.elements.At(0).length) + ", fresh parse " +
               std::to_string(fresh.elements.At(0).length);

    const std::vector<Flat> have = Flatten(document);
    const std::vector<Flat> want = Flatten(fresh);
    // Runs to the longer list, so the first missing or extra element is named, along with what the
    // other side has there.
    for (std::size_t i = 0; i < std::max(have.size(), want.size()); ++i) {
        if (i >= have.size())
            return "element #" + std::to_string(i) + " missing: fresh parse has " + Describe(want[i]);
        if (i >= want.size())
            return "element #" + std::to_string(i) + " extra: " + Describe(have[i]);
        if (!(have[i] == want[i]))
            return "element #" + std::to_string(i) + ": " + Describe(have[i]) + "; fresh parse: " + Describe(want[i]);
    }

    const std::vector<std::string> walked = NodeWalk(document);
    const std::vector<std::string> expected = NodeWalk(fresh);
    // The shorter transcript is padded with "(end)", so a walk that stops early shows as a
    // difference at the step where it stopped.
    for (std::size_t i = 0; i < std::max(walked.size(), expected.size()); ++i) {
        const std::string a = i < walked.size() ? walked[i] : "(end)";
        const std::string b = i < expected.size() ? expected[i] : "(end)";
        if (a != b)
            return "node walk step " + std::to_string(i) + ": " + a + "; fresh parse: " + b;
    }
    return std::string();
}
