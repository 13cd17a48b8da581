// Checks an XmlDocument's element index against its text, after a parse or after edits.
#pragma once

#include "XmlDocument.h"

#include <string>

// The first fault found, or the empty text when every live record agrees with the text: each
// start points at a "<", the tag lengths fit the text, children lie inside their parent's content
// in order, sibling rings and FirstChild flags are whole, levels follow the parents, every
// index handed out is either in the tree or on the released chain, and the positions name live
// records with a current node, if any, in the gap between the elements around it.
std::string StructureFault(const XmlDocument& document);

// The first record or position that leaves the text, or the empty text: record 0 is live and
// spans the text, every live record and its tags lie inside the text and its links name live
// records, the positions name live records and the current node lies inside the text. Unlike
// StructureFault, records that no longer describe the text pass as long as they stay inside it.
std::string OffsetFault(const XmlDocument& document);

// The first difference between the document's records and those of a fresh parse of its text,
// or the empty text when they agree: for every element in document order its start, length, tag
// lengths, level, FirstChild and Unended flags and its place in the tree; and a walk of every node
// with FindNextNode, EnterElement and LeaveElement reads the same kinds, offsets, lengths, names
// and element paths. The error flags are left out: an edit may repair what a parse reported.
std::string FreshParseDifference(const XmlDocument& document);

// The element after `index` in document order, or 0 past the last; from 0, the document's record,
// the first element.
int NextInDocumentOrder(const XmlDocument& document, int index);

// Index of the n-th element (from 1) in document order.
int NthElement(const XmlDocument& document, int n);
