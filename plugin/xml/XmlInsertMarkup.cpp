// Placing markup in the text by the element tree. The records are left to the caller, which
// links new elements and shifts by the bytes added.
#include "XmlDocument.h"

bool XmlDocument::EndTagFits(int parent) const
{
    return !parent || !elements.At(parent).IsEmptyElement() ||
           static_cast<int>(ElementName(parent).size()) + 3 <= ElementRecord::MaxEndTagLength;
}

int XmlDocument::InsertMarkup(int parent, int& after, NodeRecord& request)
{
    const bool noLineBreaks = request.flags & XmlEditFlags::NoLineBreaks;
    const bool replaceContent = request.flags & XmlEditFlags::ReplaceContent;
    const bool insertBefore = request.flags & XmlEditFlags::InsertBefore;
    // Record 0 has no tags: its content start is 0 and its end is the length of the text.
    const ElementRecord holder = elements.At(parent);
    const bool empty = parent && holder.IsEmptyElement();
    const bool noContent = parent && holder.ContentLength() == 0;
    const bool unended = holder.flags & ElementFlags::Unended;
    const bool nextToNode = request.length != 0;

    if (nextToNode) {
        if (!insertBefore)
            request.start += request.length;
    } else if (after) {
        const ElementRecord& reference = elements.At(after);
        request.start = insertBefore ? reference.start : reference.End();
    } else if (empty) {
        // Inside an unended start tag, or on the ">" of "/>".
        request.start = unended ? holder.ContentStart() : holder.ContentStart() - 1;
    } else if (replaceContent || insertBefore) {
        request.start = holder.ContentStart();
    } else {
        request.start = holder.End() - holder.EndTagLength();
    }

    if (!noLineBreaks && !replaceContent && !empty) {
        // Land directly before the next tag when only whitespace lies between.
        int offset = request.start;
        SkipSpaces(documentText.c_str(), offset);
        const char next = documentText.c_str()[offset];
        if (next == '\0' || next == '<')
            request.start = offset;
    }

    if (!nextToNode) {
        if (after && insertBefore) {
            const ElementRecord& reference = elements.At(after);
            after = (reference.flags & ElementFlags::FirstChild) ? 0 : reference.previousSibling;
        } else if (!after && !insertBefore && holder.firstChild) {
            after = elements.At(holder.firstChild).previousSibling;
        }
    }

    request.length = static_cast<int>(request.text.size());
    if (!noLineBreaks) {
        if (empty || noContent)
            request.start += 2;
        request.text += "\r\n";
    }

    int pos = request.start;
    int replaced = 0;
    if (empty) {
        // Open the parent: "<a/>" or an unended "<a>" gets its content and an end tag.
        const std::string name = ElementName(parent);
        request.text = (noLineBreaks ? ">" : ">\r\n") + request.text + "</" + name;
        ElementRecord& opened = elements.At(parent);
        if (unended) {
            pos = holder.End() - 1;
            opened.flags &= ~ElementFlags::Unended;
        } else {
            pos = holder.End() - 2;
            replaced = 1;
            opened.AddToStartTagLength(-1);
        }
        opened.SetEndTagLength(static_cast<int>(name.size()) + 3);
    } else if (replaceContent) {
        pos = holder.ContentStart();
        replaced = holder.ContentLength();
    } else if (noContent) {
        if (!noLineBreaks)
            request.text.insert(0, "\r\n");
        pos = holder.ContentStart();
    }
    ReplaceText(pos, replaced, request.text);
    return replaced;
}
