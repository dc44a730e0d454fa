// The [html] texts of banks exported from Moodle, as plain text: each expected value
// is what a browser shows a reader of the fragment, line by line (paragraphs without
// the empty line between them, list items marked "– ", a table row on a line).
#include "quiz/html_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace normodoc {
namespace {

// Compares the whole output of htmlToPlainText with an expected string, so even a stray blank or
// line end fails a case. Three tables of small fragments share one parameterised test: everyday
// markup, lists with tables, and broken or hidden content. Two further tests build large inputs in
// loops; one again compares the complete text, the other checks both the text that is left and the
// time taken.
struct Case {
    const char* name;
    // A std::string and not a C string, because nul_is_dropped has a zero byte in the middle: two
    // bytes for each letter and one for the zero give its length of 5.
    std::string html;
    std::string text;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class HtmlText : public ::testing::TestWithParam<Case> {};

TEST_P(HtmlText, ShowsWhatTheReaderSees) {
    EXPECT_EQ(htmlToPlainText(GetParam().html), GetParam().text);
}

// Runs of blanks, line ends and non-breaking spaces shrink to one blank, and any number of breaks
// to at most one empty line. References are decoded in a single pass: &amp;lt; gives &lt; and must
// not go on to become <. The literal before "A" is split because A is a hexadecimal digit and
// would otherwise be read as part of the \xBD escape.
INSTANTIATE_TEST_SUITE_P(
    MoodleExports, HtmlText,
    ::testing::Values(
        Case{"paragraph", "<p>Что входит в состав устройств АЛСН?</p>",
             "Что входит в состав устройств АЛСН?"},
        Case{"line_break_in_a_styled_paragraph",
             "<p dir=\"ltr\" style=\"text-align: left;\">Текст<br>вторая строка</p>",
             "Текст\nвторая строка"},
        Case{"paragraphs_follow_each_other_on_the_next_line",
             "<p>Первый абзац.</p>\r\n  <p>Второй\r\n   абзац.</p>\n",
             "Первый абзац.\nВторой абзац."},
        Case{"paragraph_of_a_non_breaking_space_gives_no_line", "<p>а</p>\n<p>&nbsp;</p>\n<p>б</p>",
             "а\nб"},
        Case{"two_breaks_give_one_empty_line_never_more", "а<br><br>б<br /><br /><br /><br />в",
             "а\n\nб\n\nв"},
        Case{"break_at_a_paragraph_end_adds_no_line", "<p>а<br></p><p>б<br>\n</p>", "а\nб"},
        Case{"no_empty_line_at_start_or_end", "<br><br><p></p>а<br><br><div></div>", "а"},
        Case{"named_references", "&laquo;Дозор&raquo; &mdash; &lt;p&gt; &quot;x&quot; &copy",
             "«Дозор» — <p> \"x\" ©"},
        Case{"reference_decoded_once", "&amp;lt;", "&lt;"},
        Case{"numeric_references", "&#1040;&#x411;&#0;&#65;",
             "АБ\xEF\xBF\xBD"
             "A"},
        Case{"unknown_reference_stays", "&foo; &", "&foo; &"},
        Case{"non_breaking_spaces_are_blanks", "&nbsp;&nbsp;а&nbsp;&nbsp;б\xC2\xA0в&nbsp;",
             "а б в"},
        Case{"white_space_between_inline_elements", "<b>а</b> <i>б</i><b> в </b>  <u>г</u>д",
             "а б в гд"},
        Case{"indented_source",
             "<div>\n  <p>\n    Первая\n    строка\n  </p>\n  <p>вторая</p>\n</div>",
             "Первая строка\nвторая"},
        Case{"headings_quotes_rules", "<h3>Раздел 2</h3>Текст<blockquote>Цитата</blockquote>а<hr>б",
             "Раздел 2\nТекст\nЦитата\nа\nб"}));

// Nested items get the same marker without indentation, and numbered lists get it too. The marker
// waits for content, so an empty item leaves no trace. Inside a table cell, paragraphs, breaks and
// list items are joined by blanks, since a line end there would split the row: two items after а
// give «а – б – в».
INSTANTIATE_TEST_SUITE_P(
    ListsAndTables, HtmlText,
    ::testing::Values(
        Case{"list_between_texts", "Состав:<ol><li>один</li>\n<li> два </li></ol>Конец",
             "Состав:\n– один\n– два\nКонец"},
        Case{"nested_lists",
             "<ul><li>Светофор<ul><li>белый</li><li><p>красный</p></li></ul></li>"
             "<li>Дешифратор</li></ul>",
             "– Светофор\n– белый\n– красный\n– Дешифратор"},
        Case{"unclosed_items", "<ul><li>один<li>два</ul>", "– один\n– два"},
        Case{"empty_item_gives_nothing", "<ul><li></li><li>да</li></ul>", "– да"},
        Case{"table_rows_cells_separated_by_a_blank",
             "<table>\n<tr><th>Сигнал</th><th>Значение</th></tr>\n"
             "<tr><td>Зелёный</td><td>Путь свободен</td></tr>\n</table>",
             "Сигнал Значение\nЗелёный Путь свободен"},
        Case{"paragraphs_and_breaks_inside_cells_keep_the_row",
             "<table><tbody><tr><td><p>а</p><p>б</p></td><td>в<br>г</td></tr>"
             "<tr><td>д</td><td>е</td></tr></tbody></table>",
             "а б в г\nд е"},
        Case{"list_in_a_cell",
             "<table><tr><td>а</td><td><ul><li>б</li><li>в</li></ul></td></tr></table>",
             "а – б – в"},
        Case{"table_without_rows_and_closing_tags", "<table><td>а<td>б<tr><td>в</table>", "а б\nв"},
        Case{"texts_around_a_table", "До<table><tr><td>а</td></tr></table>После", "До\nа\nПосле"}));

// A < not followed by a letter stays as text, but a tag cut off by the end of input disappears. An
// image without alt text adds nothing, not even a blank, hence «намачте». In pre, blanks and tabs
// survive and the line end right after the tag is dropped, yet the limit of one empty line still
// holds: four line ends become two.
INSTANTIATE_TEST_SUITE_P(
    BrokenOrHidden, HtmlText,
    ::testing::Values(
        Case{"empty", "", ""},
        Case{"only_tags", "<p></p><br><div><span></span></div><table><tr><td></td></tr></table>",
             ""},
        Case{"only_white_space", "  \n\t\r\n ", ""},
        Case{"unclosed_tags", "<p><b>Жирный <i>курсив<p>Дальше<div>а<span>б</div>в",
             "Жирный курсив\nДальше\nаб\nв"},
        Case{"script_and_style",
             "<p>До</p><script>alert('<p>x</p>')</script><style>p{color:red}</style>После",
             "До\nПосле"},
        Case{"whole_page",
             "<html><head><title>Заголовок</title></head><body><p>Тело</p></body></html>", "Тело"},
        Case{"template_and_noscript",
             "<template><p>нет</p></template><p>да<noscript>нет</noscript></p>", "да"},
        Case{"comments", "Один<!-- скрыто <p>нет</p> -->Два<!-- до конца", "ОдинДва"},
        Case{"stray_angle_brackets", "5 < 6, 7 > 3, 1 <2, a << b", "5 < 6, 7 > 3, 1 <2, a << b"},
        Case{"tag_cut_off_at_the_end", "Текст <b", "Текст"},
        Case{"image_gives_its_alt_text",
             "Знак <img src=\"a.png\" alt=\"«Стоп»\"> на<img src=b.png>мачте",
             "Знак «Стоп» намачте"},
        Case{"bad_utf8_becomes_replacement_characters",
             "а\xFF"
             "б\xD0",
             "а\xEF\xBF\xBD"
             "б\xEF\xBF\xBD"},
        // Gumbo writes this reference, too large for its int, as the lone byte 0x80.
        Case{"reference_too_large", "а&#4294967168;б", "а\xEF\xBF\xBDб"},
        Case{"nul_is_dropped", std::string("а\0б", 5), "аб"},
        Case{"pre_keeps_blanks_and_line_ends",
             "До<pre>\n  отступ\n\tтаб  два\n\n\n\nконец</pre>После",
             "До\n  отступ\n\tтаб  два\n\nконец\nПосле"}));

// Long texts: one of twenty thousand lines reads as written, and 2 MB of tags that
// never close (each of which makes the parser's work grow with the nesting), or of
// one tag's attributes, read in linear time, to the text at their end.
TEST(HtmlTextLong, ManyParagraphsReadWhole) {
    std::string html, text;
    for (int i = 0; i < 20000; ++i) {
        html += "<p>Строка <b>" + std::to_string(i) + "</b> <!-- c -->&laquo;а&raquo;.</p>\n";
        // The line end goes before every line but the first, because the result must not end with
        // one even though the last paragraph in html is followed by a line end.
        text += (i > 0 ? "\n" : "") + ("Строка " + std::to_string(i) + " «а».");
    }
    EXPECT_EQ(htmlToPlainText(html), text);
}

TEST(HtmlTextLong, HostileTagsReadInLinearTime) {
    struct Hostile {
        std::string start, unit;
    };
    for (const Hostile& h :
         {Hostile{"", "<dl><dt>"}, Hostile{"", "<div>"}, Hostile{"", "<table><td>"},
          Hostile{"", "<b><i>"}, Hostile{"", "<span>"}, Hostile{"<p", " a"}}) {
        std::string html = h.start;
        while (html.size() < 2'000'000) html += h.unit;
        // After the units that are complete tags this > is loose and counts as text; after the
        // attributes it closes the one long tag.
        html += ">текст";
        // A steady clock, so that a change of the system time during the run cannot distort the
        // measurement.
        const auto start = std::chrono::steady_clock::now();
        const std::string text = htmlToPlainText(html);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (h.start.empty()) {
            EXPECT_EQ(text, ">текст") << h.unit;
        } else {  // the tag of 2 MB is cut into parts, the later of which show as text
            EXPECT_TRUE(text.ends_with("a a>текст")) << text.substr(text.size() - 20);
        }
        // At 5 bytes each, 400,000 open <div> tags make up the 2 MB. Work that grew with the depth
        // at every tag would come to some 80 billion steps, while linear work stays far below the
        // limit.
        EXPECT_LT(took.count(), 10.0) << h.unit;
    }
}

}  // namespace
}  // namespace normodoc
