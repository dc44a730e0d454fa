#include "quiz/html_text.h"

#include <gumbo.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace normodoc {
namespace {

// Gumbo's tree builder finds an element's scope by walking the open elements, so that
// unclosed tags nested deep cost time by the square of their number, and it frees its
// tree by recursion; its tokenizer takes time by the square of a tag's length when the
// tag holds many attributes without values. A long text is therefore parsed in parts
// of at most so many '<' and bytes, each cut before a '<' where one lies near enough.
// A text that short, as a question's is, is parsed whole; a longer one loses only the
// structure open across a cut (a table's, a list's, a <pre>'s), or a tag cut in two.
constexpr std::size_t kMarksPerPart = 2048;
constexpr std::size_t kBytesPerPart = 512 * 1024;

constexpr std::string_view kItemMarker = "– ";

// The length of the white space character at s[i] (HTML's ASCII white space, or a
// non-breaking space), 0 if there is none.
std::size_t spaceAt(std::string_view s, std::size_t i) {
    switch (s[i]) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case '\f':
            return 1;
        case '\xC2':
            return i + 1 < s.size() && s[i + 1] == '\xA0' ? 2 : 0;
        default:
            return 0;
    }
}

// The length of the UTF-8 character at s[i], 0 if none begins there.
std::size_t utf8At(std::string_view s, std::size_t i) {
    const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    }
    if (n == 0 || i + n > s.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return n;
}

// Gumbo gives UTF-8, but for a numeric reference too large for its int, which it
// writes as one byte: a byte that begins no UTF-8 character becomes U+FFFD.
std::string asUtf8(std::string s) {
    std::size_t i = 0;
    while (i < s.size() && utf8At(s, i) > 0) i += utf8At(s, i);
    if (i == s.size()) return s;
    std::string out = s.substr(0, i);
    while (i < s.size()) {
        const std::size_t n = utf8At(s, i);
        if (n > 0) {
            out.append(s, i, n);
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// Collects what a reader sees: words, the blanks between them and the line ends. A
// blank or a line end is owed until the next word, so that none comes at a line's
// start or end, or at the start or end of the whole.
class TextBuilder {
  public:
    void text(std::string_view s);
    void blank() { blank_ = true; }
    // A block's edge: the next word begins a line. Inside a table cell, a blank.
    void lineEnd() {
        if (cells_ > 0) blank_ = true;
        breaks_ = std::max(breaks_, cells_ > 0 ? 0 : 1);
    }
    // <br>: one line end more, two at most (an empty line). Inside a cell, a blank.
    void lineBreak() {
        if (cells_ > 0) blank_ = true;
        breaks_ = std::min(breaks_ + (cells_ > 0 ? 0 : 1), 2);
    }
    void itemMarker() { marker_ = true; }
    void enterPre() { ++pre_; }
    void leavePre() { --pre_; }
    void enterCell() { ++cells_; }
    void leaveCell() { --cells_; }
    // A part of the text ends: what it left open ends with it.
    void endPart() { pre_ = cells_ = 0; }
    std::string take() { return asUtf8(std::move(out_)); }

  private:
    void put(std::string_view visible);

    std::string out_;
    int breaks_ = 0;
    bool blank_ = false;
    bool marker_ = false;
    int pre_ = 0;
    int cells_ = 0;
};

void TextBuilder::put(std::string_view visible) {
    if (!out_.empty() && breaks_ > 0) {
        out_.append(static_cast<std::size_t>(breaks_), '\n');
    } else if (blank_ && !out_.empty()) {
        out_ += ' ';
    }
    if (marker_) out_ += kItemMarker;
    out_ += visible;
    breaks_ = 0;
    blank_ = false;
    marker_ = false;
}

void TextBuilder::text(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t space = spaceAt(s, i);
        if (space == 0) {
            std::size_t j = i + 1;
            while (j < s.size() && spaceAt(s, j) == 0) ++j;
            put(s.substr(i, j - i));
            i = j;
            continue;
        }
        if (pre_ == 0) {
            blank();
        } else if (s[i] == '\n') {
            lineBreak();
        } else {
            put(s[i] == '\t' ? "\t" : " ");
        }
        i += space;
    }
}

enum class Kind { Inline, Hidden, Block, Item, Cell, Pre, Break, Image };

Kind kindOf(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_HEAD:
        case GUMBO_TAG_TITLE:
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_NOSCRIPT:
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_NOEMBED:
        case GUMBO_TAG_NOFRAMES:
        case GUMBO_TAG_DESC:
            return Kind::Hidden;
        case GUMBO_TAG_ADDRESS:
        case GUMBO_TAG_ARTICLE:
        case GUMBO_TAG_ASIDE:
        case GUMBO_TAG_BLOCKQUOTE:
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_CENTER:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_DETAILS:
        case GUMBO_TAG_DIR:
        case GUMBO_TAG_DIV:
        case GUMBO_TAG_DL:
        case GUMBO_TAG_DT:
        case GUMBO_TAG_FIELDSET:
        case GUMBO_TAG_FIGCAPTION:
        case GUMBO_TAG_FIGURE:
        case GUMBO_TAG_FOOTER:
        case GUMBO_TAG_FORM:
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6:
        case GUMBO_TAG_HEADER:
        case GUMBO_TAG_HGROUP:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_LEGEND:
        case GUMBO_TAG_MAIN:
        case GUMBO_TAG_MENU:
        case GUMBO_TAG_NAV:
        case GUMBO_TAG_OL:
        case GUMBO_TAG_P:
        case GUMBO_TAG_SECTION:
        case GUMBO_TAG_SUMMARY:
        case GUMBO_TAG_TABLE:
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_TFOOT:
        case GUMBO_TAG_THEAD:
        case GUMBO_TAG_TR:
        case GUMBO_TAG_UL:
            return Kind::Block;
        case GUMBO_TAG_LI:
            return Kind::Item;
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
            return Kind::Cell;
        case GUMBO_TAG_PRE:
        case GUMBO_TAG_LISTING:
        case GUMBO_TAG_XMP:
        case GUMBO_TAG_PLAINTEXT:
            return Kind::Pre;
        case GUMBO_TAG_BR:
            return Kind::Break;
        case GUMBO_TAG_IMG:
            return Kind::Image;
        default:
            return Kind::Inline;
    }
}

// What an element gives where it begins; false when its content is not shown.
bool enter(const GumboElement& e, TextBuilder& out) {
    switch (kindOf(e.tag)) {
        case Kind::Hidden:
            return false;
        case Kind::Block:
            out.lineEnd();
            break;
        case Kind::Item:
            out.lineEnd();
            out.itemMarker();
            break;
        case Kind::Cell:
            out.blank();
            out.enterCell();
            break;
        case Kind::Pre:
            out.lineEnd();
            out.enterPre();
            break;
        case Kind::Break:
            out.lineBreak();
            break;
        case Kind::Image:
            if (const GumboAttribute* alt = gumbo_get_attribute(&e.attributes, "alt")) {
                out.text(alt->value);
            }
            break;
        case Kind::Inline:
            break;
    }
    return true;
}

// What an element gives where it ends.
void leave(const GumboElement& e, TextBuilder& out) {
    switch (kindOf(e.tag)) {
        case Kind::Block:
        case Kind::Item:
            out.lineEnd();
            break;
        case Kind::Cell:
            out.leaveCell();
            out.blank();
            break;
        case Kind::Pre:
            out.leavePre();
            out.lineEnd();
            break;
        default:
            break;
    }
}

// The elements that a part cut off still holds open: down the last children from the
// root, those closed by no end tag of their own. Their ends are not the text's, which
// goes on in the next part.
std::vector<const GumboNode*> openAtCut(const GumboNode* root) {
    std::vector<const GumboNode*> open;
    for (const GumboNode* n = root;
         n->type == GUMBO_NODE_ELEMENT && n->v.element.original_end_tag.length == 0;) {
        open.push_back(n);
        const GumboVector& children = n->v.element.children;
        if (children.length == 0) break;
        n = static_cast<const GumboNode*>(children.data[children.length - 1]);
    }
    return open;
}

// Walks the tree in document order without recursion (its depth is the input's); the
// elements `openAtCut` (the last ones left, deepest first) give nothing at their end.
void walk(const GumboNode* root, std::vector<const GumboNode*> openAtCut, TextBuilder& out) {
    struct Open {
        const GumboNode* node;
        unsigned next;
    };
    std::vector<Open> open;
    if (root->type == GUMBO_NODE_ELEMENT && enter(root->v.element, out)) open.push_back({root, 0});
    while (!open.empty()) {
        Open& top = open.back();
        const GumboVector& children = top.node->v.element.children;
        if (top.next == children.length) {
            if (!openAtCut.empty() && openAtCut.back() == top.node) {
                openAtCut.pop_back();
            } else {
                leave(top.node->v.element, out);
            }
            open.pop_back();
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(children.data[top.next++]);
        switch (child->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                out.text(child->v.text.text);
                break;
            case GUMBO_NODE_ELEMENT:
                if (enter(child->v.element, out)) open.push_back({child, 0});
                break;
            default:  // comments, templates (their own node type)
                break;
        }
    }
}

// Where the part of `html` parsed next ends: before its (kMarksPerPart + 1)th '<', and
// within kBytesPerPart: before the last '<' there, else the last blank, else the last
// character.
std::size_t partEnd(std::string_view html) {
    std::size_t at = 0;
    for (std::size_t marks = 0; marks <= kMarksPerPart; ++marks) {
        at = html.find('<', marks == 0 ? 0 : at + 1);
        if (at == std::string_view::npos) at = html.size();
        if (at >= html.size() || at > kBytesPerPart) break;
    }
    if (at <= kBytesPerPart) return at;
    const std::string_view first = html.substr(0, kBytesPerPart + 1);
    for (const char c : {'<', ' '}) {
        const std::size_t cut = first.rfind(c);
        if (cut != std::string_view::npos && cut > 0) return cut;
    }
    std::size_t cut = kBytesPerPart;
    while (cut > 1 && (static_cast<unsigned char>(html[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

}  // namespace

std::string htmlToPlainText(std::string_view html) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;  // parse errors change nothing shown: none is kept
    // Read as the content of a page's body, where such a text is shown: white space
    // at the start of a part is the text's, not a document's to drop.
    options.fragment_context = GUMBO_TAG_BODY;
    TextBuilder out;
    while (!html.empty()) {
        const std::size_t end = partEnd(html);
        const auto destroy = [&options](GumboOutput* o) { gumbo_destroy_output(&options, o); };
        const std::unique_ptr<GumboOutput, decltype(destroy)> parsed(
            gumbo_parse_with_options(&options, html.data(), end), destroy);
        walk(parsed->root,
             end < html.size() ? openAtCut(parsed->root) : std::vector<const GumboNode*>(), out);
        out.endPart();
        html.remove_prefix(end);
    }
    return out.take();
}

}  // namespace normodoc
