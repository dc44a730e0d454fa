// The plain text of the [html] texts that banks exported from Moodle carry, read by
// the HTML5 parser gumbo: never shown as markup, never stripped by hand.
#pragma once

#include <string>
#include <string_view>

namespace normodoc {

// The text of an HTML fragment as a reader of the rendered page sees it, as UTF-8:
// tags dropped, character references decoded; a block element (p, div, li, h1-h6,
// tr, blockquote, pre, ...) or <br> ends a line; other runs of white space (line
// ends of the source included) are one blank, none at the start or end of a line;
// no empty line at the start or end, and never more than one empty line in a row.
// script, style, head, template and comments give nothing. <img> gives its alt text.
//
// A paragraph's or any block's edge is one line end, so paragraphs follow each other
// without an empty line; each <br> is one more, so <br><br> gives an empty line. A
// list item begins with "– ". A table row is a line, its cells separated by a blank
// (inside a cell, block edges and <br> are blanks too). <pre> keeps its blanks and line
// ends. &nbsp; is an ordinary blank; bytes that are not UTF-8 become U+FFFD. A text of
// more than 2048 '<' or 512 KiB is parsed in parts (html_text.cpp says why): the text
// goes on across a cut, a table's, a list's or a <pre>'s structure does not.
std::string htmlToPlainText(std::string_view html);

}  // namespace normodoc
