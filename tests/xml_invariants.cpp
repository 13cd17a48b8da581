#include "xml_invariants.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int DefinedFlags = ElementFlags::LevelMask | ElementFlags::FirstChild | ElementFlags::Unended |
                             ElementFlags::ContentIllFormed | ElementFlags::IllFormed;

std::string At(int index, const std::string& what)
{
    return "record " + std::to_string(index) + ": " + what;
}

class Checker {
public:
    explicit Checker(const XmlDocument& document)
        : doc(document), text(document.documentText), textLength(static_cast<long long>(text.size()))
    {
    }

    std::string Run()
    {
        const int next = doc.nextFreeElement;
        if (next < 1 || next > doc.elements.Size())
            return "nextFreeElement " + std::to_string(next) + " outside the store of " +
                   std::to_string(doc.elements.Size());
        seen.assign(static_cast<std::size_t>(next), 0);
        const ElementRecord& root = doc.elements.At(0);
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
            const long long from = parent ? p.ContentStart() : 0;
            const long long to = parent ? p.End() - p.EndTagLength() : textLength;
            const int level = parent ? std::min(p.Level() + 1, static_cast<int>(ElementFlags::LevelMask)) : 0;
            long long after = from;
            int previous = 0;
            for (int e = p.firstChild; e; e = doc.elements.At(e).nextSibling) {
                if (!Valid(e) || seen[static_cast<std::size_t>(e)])
                    return At(parent, "child link to " + std::to_string(e) + " is out of range or repeated");
                seen[static_cast<std::size_t>(e)] = 1;
                const ElementRecord& r = doc.elements.At(e);
                if (r.parent != parent)
                    return At(e, "parent is " + std::to_string(r.parent) + ", linked under " + std::to_string(parent));
                if (r.flags & ~DefinedFlags)
                    return At(e, "undefined or Released flag bits");
                if (r.Level() != level)
                    return At(e, "level " + std::to_string(r.Level()) + ", expected " + std::to_string(level));
                if (bool(r.flags & ElementFlags::FirstChild) != (previous == 0))
                    return At(e, "FirstChild flag does not match its place");
                if (previous && r.previousSibling != previous)
                    return At(e, "previousSibling is not the element before it");
                if (r.start < after || r.End() > to)
                    return At(e, "extent lies outside the parent's content or overlaps its previous sibling");
                std::string fault = Extent(e, r);
                if (!fault.empty())
                    return fault;
                after = r.End();
                previous = e;
                pending.push_back(e);
            }
            if (p.firstChild && doc.elements.At(p.firstChild).previousSibling != previous)
                return At(p.firstChild, "the first child's previousSibling is not the last child");
        }
        return std::string();
    }

    std::string Extent(int e, const ElementRecord& r) const
    {
        const int open = r.StartTagLength();
        const int close = r.EndTagLength();
        if (open < 2 || close < 0 || open + close > r.length)
            return At(e, "tag lengths do not fit the element's length");
        if (text[r.start] != '<' || text[r.start + open - 1] != '>')
            return At(e, "start tag is not enclosed in \"<\" and \">\"");
        if (close) {
            const std::size_t endTag = static_cast<std::size_t>(r.End() - close);
            if (text.compare(endTag, 2, "</") != 0 || text[static_cast<std::size_t>(r.End() - 1)] != '>')
                return At(e, "end tag is not enclosed in \"</\" and \">\"");
        } else if (r.length != open) {
            return At(e, "content without an end tag");
        }
        if (r.flags & ElementFlags::Unended) {
            if (close || r.firstChild)
                return At(e, "unended element with an end tag or children");
        } else if (!close && text[r.start + open - 2] != '/') {
            return At(e, "empty element whose start tag does not end in \"/>\"");
        }
        return std::string();
    }

    std::string ReleasedChain()
    {
        for (int r = doc.releasedChain; r; r = doc.elements.At(r).nextSibling) {
            if (!Valid(r) || seen[static_cast<std::size_t>(r)])
                return At(r, "released chain reaches a record out of range, in the tree or twice");
            seen[static_cast<std::size_t>(r)] = 1;
            if (doc.elements.At(r).flags != ElementFlags::Released)
                return At(r, "on the released chain without flags exactly Released");
        }
        for (int i = 1; i < doc.nextFreeElement; ++i)
            if (!seen[static_cast<std::size_t>(i)])
                return At(i, "neither in the tree nor released");
        return std::string();
    }

    std::string Positions() const
    {
        const auto live = [this](int index) {
            return index >= 0 && index < doc.nextFreeElement && !(doc.elements.At(index).flags & ElementFlags::Released);
        };
        if (!live(doc.parentPosition) || !live(doc.currentPosition) || !live(doc.childPosition))
            return "a position names a record out of range or released";
        if (doc.currentPosition && doc.elements.At(doc.currentPosition).parent != doc.parentPosition)
            return "currentPosition is not a child of parentPosition";
        if (doc.childPosition && doc.elements.At(doc.childPosition).parent != doc.currentPosition)
            return "childPosition is not a child of currentPosition";
        return std::string();
    }

    const XmlDocument& doc;
    const std::string& text;
    const long long textLength;
    std::vector<char> seen;
};

}  // namespace

std::string StructureFault(const XmlDocument& document)
{
    return Checker(document).Run();
}
