// RELOAD trees as XML text, for reading by people and by XML tools, and the
// debug log's dump of a tree (DEBUG_RELOAD, which belongs to the debug log but
// stands here because it needs RELOAD).
//
// Each node is an element named by the node ("r:_" for the empty name),
// indented by one tab per level; children named "@..." become attributes of
// their parent. A value is the element's text with "&", "<" (and the ">" of
// "]]>") escaped; a string holding control bytes other than tab, line feed and
// carriage return is written in base64 with r:encoding="base64"; a string
// with leading or trailing white space (and with `debugging` one that reads as
// a number) is wrapped in <r:ws>; with `shortform` a string of more than 300
// bytes is replaced by its length and hash. The outermost element declares
// the prefix r. Node names are written as they are.
#pragma once

#include <cstdint>
#include <string>

#include "storage/reload.h"

namespace RELOAD {

// The namespace that the prefix r stands for.
extern const char* const XML_NAMESPACE;

// Writes the whole document, after an XML declaration (version 1.0,
// iso-8859-1), at the current position of a file opened through the file
// layer. Delayed children are loaded on the way. A null document or one
// without root writes nothing.
void SERIALIZEXML(DOC* doc, int32_t fh, bool debugging = false, bool shortform = false);
// Writes one node's tree (no declaration); a null node writes nothing.
void SERIALIZEXML(NODE* node, int32_t fh, bool debugging = false, bool shortform = false);

}  // namespace RELOAD

// Appends the node's tree as XML (short and debugging form) to the debug log
// after a time stamp, or "[NULL Node]" for a null node, and marks the log as
// worth keeping.
void DEBUG_RELOAD(RELOAD::NODE* node);
