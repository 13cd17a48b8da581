#include "OpenTagStack.h"
#include "XmlScanning.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    return text;
}

int Clamped(int level)
{
    return std::min(level, static_cast<int>(ElementFlags::LevelMask));
}

// One run of ParseContent: the open elements live on the stack, so nesting costs no recursion.
class ContentParser {
public:
    ContentParser(XmlDocument& document, int root, ScanCursor& cursor)
        : doc(document), store(document.elements), root(root), open(root), base(store.At(root).Level()),
          cursor(cursor)
    {
    }

    int Run()
    {
        cursor.nextOffset = 0;
        doc.resultText.clear();
        stack.Push();
        // The innermost open element and the number of open elements stay in registers on the
        // common paths; the rare ones work on the members, brought up to date around them.
        int inner = open;
        int nesting = depth;
        for (;;) {
            NodeRecord& node = stack.Top();
            const int kind = scanning::ScanMarkup(cursor, node);
            if (kind == XmlNodeType::Element && node.length <= ElementRecord::MaxStartTagLength) {
                StartTag(node, inner, nesting);
            } else if (kind == ScanResult::EndTag && node.length <= ElementRecord::MaxEndTagLength && nesting > 0 &&
                       scanning::MatchesElementName(cursor, stack.At(nesting - 1).start)) {
                // Most end tags close the innermost open element.
                Close(inner, node, inner, nesting);
            } else {
                open = inner;
                depth = nesting;
                const bool ended = OtherNode(kind, node);
                inner = open;
                nesting = depth;
                if (ended)
                    break;
            }
        }
        if (moved)
            FixLevels();
        return first;
    }

private:
    // Every node but a start tag and an end tag of the innermost element; true at the end of
    // the text. Out of line, so that the common paths keep their registers.
    __attribute__((noinline)) bool OtherNode(int kind, const NodeRecord& node)
    {
        if (kind == XmlNodeType::Element) {
            Error(Format("Element tag at offset %d too long", node.start));
        } else if (kind == ScanResult::EndTag) {
            if (node.length > ElementRecord::MaxEndTagLength)
                Error(Format("Element end tag at offset %d too long", node.start));
            else
                EndTag(node);
        } else if (kind == ScanResult::Malformed) {
            Error(node.text);
        } else if (kind == ScanResult::EndOfText) {
            if (depth > 0)
                CloseDownTo(0, nullptr);
            return true;
        }
        return false;
    }

    void StartTag(const NodeRecord& node, int& inner, int& nesting)
    {
        const int e = doc.AllocateElement();
        if (!first)
            first = e;
        ElementRecord& element = store.At(e);
        ElementRecord& parent = store.At(inner);
        element.parent = inner;
        element.nextSibling = 0;
        if (parent.firstChild) {
            ElementRecord& firstChild = store.At(parent.firstChild);
            const int last = firstChild.previousSibling;
            store.At(last).nextSibling = e;
            element.previousSibling = last;
            firstChild.previousSibling = e;
            element.flags = 0;
        } else {
            parent.firstChild = e;
            element.previousSibling = e;
            element.flags = ElementFlags::FirstChild;
        }
        element.SetLevel(Clamped(base + nesting));
        element.firstChild = 0;
        element.start = node.start;
        element.tagSizes = node.length;  // the start tag's length; its end tag's comes later
        if (node.flags & NodeRecord::EmptyTag) {
            element.length = node.length;
        } else {
            inner = e;
            ++nesting;
            stack.Push();  // the start tag stays below the new scratch slot
        }
    }

    // An end tag that does not close the innermost open element.
    void EndTag(const NodeRecord& node)
    {
        int k = depth - 1;
        int closed = depth > 0 ? store.At(open).parent : open;
        while (k > 0 && !scanning::MatchesElementName(cursor, stack.At(k - 1).start)) {
            --k;
            closed = store.At(closed).parent;
        }
        if (k <= 0) {
            Error(Format("No start tag for end tag '%s' at offset %d", cursor.NameText().c_str(), node.start));
            return;
        }
        CloseDownTo(k, &node);
        Close(closed, node, open, depth);
    }

    // The end tag closes the innermost open element.
    void Close(int element, const NodeRecord& endTag, int& inner, int& nesting)
    {
        ElementRecord& record = store.At(element);
        record.length = endTag.start + endTag.length - record.start;
        record.SetEndTagLength(endTag.length);
        inner = record.parent;
        stack.Pop();
        --nesting;
    }

    void Error(const std::string& message)
    {
        store.At(root).flags |= ElementFlags::IllFormed;
        store.At(open).flags |= ElementFlags::ContentIllFormed;
        if (doc.resultText.empty())
            doc.resultText = message;
    }

    // The elements open above depth k never got their end tag: each becomes empty, and its
    // children follow it as siblings under the element that stays open (or the root).
    void CloseDownTo(int k, const NodeRecord* endTag)
    {
        store.At(root).flags |= ElementFlags::IllFormed;
        if (doc.resultText.empty()) {
            const int innermost = stack.At(depth - 1).start;
            const std::string name(cursor.text + innermost + 1,
                                   static_cast<std::size_t>(scanning::ElementNameLength(cursor.text, innermost)));
            doc.resultText =
                endTag ? Format("End tag '%s' at offset %d does not match start tag '%s' at offset %d",
                                cursor.NameText().c_str(), endTag->start + 1, name.c_str(), innermost)
                       : Format("Element '%s' at offset %d not ended", name.c_str(), innermost);
        }

        int target = open;
        for (int i = depth; i > k; --i)
            target = store.At(target).parent;

        // Innermost first. Every moved element gets its final parent at once, so a deep run of
        // unended elements costs one step per element instead of one per level.
        int inner = 0;  // the unended element just handled: the last child of the next one
        int last = 0;   // the last element of the whole moved run
        bool contentIllFormed = false;
        for (int u = open; depth > k; --depth) {
            ElementRecord& element = store.At(u);
            const int parent = element.parent;
            element.SetEndTagLength(0);
            element.flags |= ElementFlags::Unended;
            element.length = element.StartTagLength();
            if (element.flags & ElementFlags::ContentIllFormed) {
                element.flags &= ~ElementFlags::ContentIllFormed;
                contentIllFormed = true;
            }
            if (!last)
                last = element.firstChild ? store.At(element.firstChild).previousSibling : u;
            if (element.firstChild) {
                const int child = element.firstChild;
                for (int x = child; x && x != inner; x = store.At(x).nextSibling)
                    store.At(x).parent = target;
                element.nextSibling = child;
                store.At(child).previousSibling = u;
                store.At(child).flags &= ~ElementFlags::FirstChild;
                element.firstChild = 0;
                moved = true;
            }
            if (inner)
                store.At(inner).parent = target;
            stack.Pop();
            inner = u;
            u = parent;
        }
        store.At(store.At(target).firstChild).previousSibling = last;
        if (contentIllFormed)
            store.At(target).flags |= ElementFlags::ContentIllFormed;
        open = target;
    }

    // Moved elements keep the level they were opened at; parents precede their children in
    // the store, so one pass in index order sets every level from its parent's.
    void FixLevels()
    {
        for (int i = first; i < doc.nextFreeElement; ++i) {
            ElementRecord& element = store.At(i);
            element.SetLevel(element.parent == root ? base : Clamped(store.At(element.parent).Level() + 1));
        }
    }

    XmlDocument& doc;
    ElementStore& store;
    const int root;
    int open;  // the innermost open element, or root
    const int base;
    ScanCursor& cursor;
    OpenTagStack stack;
    int depth = 0;
    int first = 0;
    bool moved = false;
};

}  // namespace

int XmlDocument::ParseContent(int root, ScanCursor& cursor)
{
    return ContentParser(*this, root, cursor).Run();
}

bool XmlDocument::ParseDocument()
{
    const std::string earlier = resultText;
    ResetPosition();
    savedPositions.Release();
    nextFreeElement = 1;
    ReserveElements(static_cast<int>(documentText.size() / 64) + 8);
    releasedChain = 0;
    elements.At(0).Clear();

    if (documentText.empty()) {
        resultText = "Empty document";
    } else {
        ScanCursor cursor(documentText, documentFlags);
        const int rootElement = ParseContent(0, cursor);
        elements.At(0).length = static_cast<int>(documentText.size());
        if (!rootElement) {
            resultText = "No root element";
        } else {
            elements.At(0).firstChild = rootElement;
            if (elements.At(rootElement).nextSibling)
                resultText = "Root element has sibling";
        }
    }
    ResetPosition();

    if (!earlier.empty())
        resultText = resultText.empty() ? earlier : earlier + ", " + resultText;
    return CheckWellFormed();
}

bool XmlDocument::CheckWellFormed() const
{
    if (!elements.Size())
        return false;
    const ElementRecord& root = elements.At(0);
    return !(root.flags & ElementFlags::IllFormed) && root.firstChild && !elements.At(root.firstChild).nextSibling;
}
