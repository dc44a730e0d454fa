/*
 * Holds the window's design as one constant table, a row per control, and hands it out read-only.
 * ControlTree::applyLayout walks the rows in order and pairs them with controls by name and kind,
 * so names must be unique and the row count must equal the number of controls. A container's row
 * has to come before those of its children; an empty container name marks a top-level control.
 * Positions count from the container: MiniHelp at 90 in Frame3 at 2700 in CheckDoc at 4860 starts
 * 7650 twips from the window's left edge.
 */
#include "window/layout.h"

#include <array>

namespace normodoc {
namespace {

using K = ControlKind;
using A = Align;
namespace c = colours;

// The credits: three centred lines.
constexpr std::string_view kCredits =
    "Учебно-справочная программа\n"
    "для локомотивных бригад\n"
    "Нормодок, редакция 1.0";

// name, kind, container, text, left, top, width, height (twips), text colour, bold,
// alignment, border, tab index, visible, multi, background, bound field; the data
// control also its database file and table
// clang-format off
constexpr std::array kLayout = std::to_array<ControlLayout>({
    {"CheckDoc", K::Frame, "", "", 4860, 510, 5385, 6855, {}, true, A::Left, false, 37, true, false, Back::Grey, ""},
    {"Vopros", K::TextBox, "CheckDoc", "", 90, 2160, 5205, 480, {}, false, A::Left, false, 56, true, true, Back::Grey, ""},
    {"Frame3", K::Frame, "CheckDoc", "Методические указания", 2700, 5040, 2565, 1725, c::navy, true, A::Left, false, 48, true, false, Back::Grey, ""},
    {"MiniHelp", K::Label, "Frame3", "", 90, 330, 2445, 1305, {}, false, A::Left, false, 55, true, false, Back::Grey, ""},
    {"Frame2", K::Frame, "CheckDoc", "Результаты проверки", 120, 5040, 2475, 1725, c::green, true, A::Left, false, 47, true, false, Back::Grey, ""},
    {"SumPrOtvet", K::Label, "Frame2", "", 1860, 720, 525, 285, {}, false, A::Right, false, 54, true, false, Back::Grey, ""},
    {"ColVopros", K::Label, "Frame2", "", 1860, 330, 525, 255, {}, false, A::Right, false, 53, true, false, Back::Grey, ""},
    {"ResumeOll", K::Label, "Frame2", "", 150, 1320, 2265, 315, {}, false, A::Left, false, 52, true, false, Back::Grey, ""},
    {"Label4", K::Label, "Frame2", "Примечание:", 120, 1080, 1635, 255, {}, false, A::Left, false, 51, true, false, Back::Grey, ""},
    {"Zagol2", K::Label, "Frame2", "Правильных ответов", 120, 720, 1635, 225, {}, false, A::Left, false, 50, true, false, Back::Grey, ""},
    {"Zagol1", K::Label, "Frame2", "Задано вопросов", 120, 330, 1605, 255, {}, false, A::Left, false, 49, true, false, Back::Grey, ""},
    {"VarOtvet", K::ListBox, "CheckDoc", "", 150, 3840, 5145, 1005, {}, false, A::Left, false, 46, true, true, Back::Grey, ""},
    {"Frame4", K::Frame, "CheckDoc", "", 90, 990, 5205, 615, {}, true, A::Left, false, 40, true, false, Back::Grey, ""},
    {"Razdel", K::ComboBox, "Frame4", "Razdel", 2220, 210, 2895, 315, {}, true, A::Left, false, 43, true, false, Back::Window, ""},
    {"Option16", K::OptionButton, "Frame4", "  Контроль знаний", 120, 360, 2025, 225, c::navy, false, A::Left, false, 42, true, false, Back::Grey, ""},
    {"Option15", K::OptionButton, "Frame4", "  Изучение документов", 120, 150, 2055, 195, c::navy, false, A::Left, false, 41, true, false, Back::Grey, ""},
    {"Frame1", K::Frame, "CheckDoc", "", 120, 210, 5145, 735, {}, true, A::Left, false, 38, true, false, Back::Grey, ""},
    {"Label1", K::Label, "Frame1", "СИСТЕМА   ИЗУЧЕНИЯ   ДОКУМЕНТОВ    И КОНТРОЛЯ   ИХ   ЗНАНИЯ", 150, 180, 4845, 495, c::green, true, A::Center, false, 39, true, false, Back::Grey, ""},
    {"Label5", K::Label, "CheckDoc", "", 120, 1710, 3675, 435, c::magenta, true, A::Center, false, 57, true, false, Back::Grey, ""},
    {"Label2", K::Label, "CheckDoc", "ВОЗМОЖНЫЕ ВАРИАНТЫ ОТВЕТА :", 780, 3540, 3525, 225, c::blue, true, A::Center, false, 45, true, false, Back::Grey, ""},
    {"Label3", K::Label, "CheckDoc", "В О П Р О С :", 3810, 1890, 1485, 255, c::darkRed, true, A::Center, false, 44, true, false, Back::Grey, ""},
    {"Titul", K::Frame, "", "", 120, 1350, 3825, 1305, {}, true, A::Left, false, 1, true, false, Back::Grey, ""},
    {"TitulLab", K::Label, "Titul", "Нормодок", 30, 270, 3735, 915, c::darkRed, true, A::Center, false, 2, true, false, Back::Grey, ""},
    {"Firma", K::Frame, "", "", 120, 180, 3825, 855, {}, true, A::Left, false, 26, true, false, Back::Grey, ""},
    {"FirmaLab", K::Label, "Firma", kCredits, 90, 180, 3675, 585, c::darkRed, false, A::Center, false, 27, true, false, Back::Grey, ""},
    {"MenuDoc", K::Frame, "", "Выбор раздела", 120, 3360, 3825, 3405, c::green, true, A::Left, false, 3, true, false, Back::Grey, ""},
    {"Option12", K::OptionButton, "MenuDoc", "  Изучение документов и проверка знаний", 120, 2730, 3645, 255, c::maroon, false, A::Left, false, 29, true, false, Back::Grey, ""},
    {"Option11", K::OptionButton, "MenuDoc", "  Выход из программы", 120, 3030, 3315, 255, c::red, false, A::Left, false, 14, true, false, Back::Grey, ""},
    {"Option10", K::OptionButton, "MenuDoc", "  Ускоренный поиск документов", 120, 2460, 3435, 285, c::maroon, false, A::Left, false, 13, true, false, Back::Grey, ""},
    {"Option9", K::OptionButton, "MenuDoc", "  Прочие документы", 120, 2220, 3615, 255, c::maroon, false, A::Left, false, 12, true, false, Back::Grey, ""},
    {"Option8", K::OptionButton, "MenuDoc", "  ЭПК и автостопы", 120, 1980, 3405, 255, c::maroon, false, A::Left, false, 11, true, false, Back::Grey, ""},
    {"Option7", K::OptionButton, "MenuDoc", "  АЛСН и приборы безопасности", 120, 1740, 3255, 255, c::maroon, false, A::Left, false, 10, true, false, Back::Grey, ""},
    {"Option6", K::OptionButton, "MenuDoc", "  Автоматические тормоза", 120, 1500, 3375, 225, c::maroon, false, A::Left, false, 9, true, false, Back::Grey, ""},
    {"Option5", K::OptionButton, "MenuDoc", "  Колесные пары", 120, 1260, 3585, 255, c::maroon, false, A::Left, false, 8, true, false, Back::Grey, ""},
    {"Option4", K::OptionButton, "MenuDoc", "  Инструкция по сигнализации", 120, 1020, 3345, 255, c::maroon, false, A::Left, false, 7, true, false, Back::Grey, ""},
    {"Option3", K::OptionButton, "MenuDoc", "  Инструкция по движению поездов", 120, 780, 3405, 255, c::maroon, false, A::Left, false, 6, true, false, Back::Grey, ""},
    {"Option2", K::OptionButton, "MenuDoc", "  Правила технической эксплуатации", 120, 540, 3345, 255, c::maroon, false, A::Left, false, 5, true, false, Back::Grey, ""},
    {"Option1", K::OptionButton, "MenuDoc", "  Общие документы ", 120, 300, 3375, 255, c::maroon, false, A::Left, false, 4, true, false, Back::Grey, ""},
    {"Picture1", K::PictureBox, "", "", 4080, 30, 5385, 6825, {}, true, A::Left, false, 0, true, false, Back::Grey, ""},
    {"FindDoc", K::Frame, "Picture1", "", 0, -150, 5385, 7065, {}, true, A::Left, false, 15, false, false, Back::Grey, ""},
    {"ListDoc", K::ListBox, "FindDoc", "", 4380, 1380, 825, 225, {}, false, A::Left, false, 35, false, false, Back::Grey, ""},
    {"Regine", K::Frame, "FindDoc", "Режим поиска документов", 180, 5700, 5025, 1245, c::darkBlue, true, A::Left, false, 30, true, false, Back::Grey, ""},
    {"Data1", K::DataControl, "Regine", " Просмотреть документы", 240, 870, 3255, 285, c::purple, false, A::Left, false, -1, true, false, Back::Grey, "", "DOCUMENT.MDB", "AllDocument"},
    {"Option14", K::OptionButton, "Regine", "  Поиск документов по отдельным атрибутам", 150, 540, 3795, 255, {}, false, A::Left, false, 34, true, false, Back::Grey, ""},
    {"Option13", K::OptionButton, "Regine", "  Последовательный просмотр документов", 150, 300, 3675, 255, {}, false, A::Left, false, 33, true, false, Back::Grey, ""},
    {"InputText", K::TextBox, "Regine", "", 4170, 180, 795, 480, {}, true, A::Left, false, 32, false, false, Back::Window, ""},
    {"Command1", K::CommandButton, "Regine", "Вывод", 3570, 870, 1365, 285, {}, true, A::Left, false, 31, true, false, Back::Button, ""},
    {"Title", K::Frame, "FindDoc", "", 150, 450, 5085, 855, {}, true, A::Left, false, 28, true, false, Back::Grey, ""},
    {"TitleLab", K::Label, "Title", "                               СИСТЕМА                               УСКОРЕННОГО   ПОИСКА   ДОКУМЕНТОВ", 90, 210, 4875, 555, c::green, true, A::Center, false, 16, true, false, Back::Grey, ""},
    {"TextLab", K::Label, "FindDoc", "", 180, 4080, 5055, 480, {}, false, A::Left, true, 36, true, false, Back::Grey, "MiniText"},
    {"TitleNumLab", K::Label, "FindDoc", "Условный номер", 1620, 2460, 2175, 255, c::darkRed, true, A::Center, false, 25, true, false, Back::Grey, ""},
    {"NumLab", K::Label, "FindDoc", "", 1380, 2730, 2625, 285, {}, true, A::Center, true, 24, true, false, Back::Grey, "Number"},
    {"TitleTextLab", K::Label, "FindDoc", "Краткое содержание документа", 690, 3810, 4155, 285, c::darkRed, true, A::Center, false, 23, true, false, Back::Grey, ""},
    {"ShefLab", K::Label, "FindDoc", "", 2760, 3420, 2475, 285, {}, true, A::Center, true, 22, true, false, Back::Grey, "Boss"},
    {"DateLab", K::Label, "FindDoc", "", 150, 3420, 2475, 285, {}, true, A::Center, true, 21, true, false, Back::Grey, "Date"},
    {"TitleShefLab", K::Label, "FindDoc", "Утвердил", 2760, 3150, 2415, 285, c::darkRed, true, A::Right, false, 20, true, false, Back::Grey, ""},
    {"TitleDateLab", K::Label, "FindDoc", "Дата создания", 180, 3150, 2415, 285, c::darkRed, true, A::Left, false, 19, true, false, Back::Grey, ""},
    {"NameLab", K::Label, "FindDoc", "", 150, 1710, 5085, 585, {}, true, A::Center, true, 18, true, false, Back::Grey, "Name"},
    {"TitleNameLab", K::Label, "FindDoc", "Наименование документа", 360, 1440, 4815, 255, c::darkRed, true, A::Center, false, 17, true, false, Back::Grey, ""},});
// clang-format on

}  // namespace

// Returns a view, not a copy. The array exists for the whole run of the program, which lets each
// control keep a pointer to its row. Its length follows from the rows, so adding or removing one
// needs a matching control in the window, or applyLayout throws. Swapping siblings changes their
// stacking order, and moving a container below its children makes applyLayout throw. The visible
// flag is each control's own: Data1 is marked visible but stays hidden while FindDoc, which
// encloses its frame Regine, is not shown. Leading blanks in captions are copied as they stand.
std::span<const ControlLayout> layoutTable() {
    return kLayout;
}

}  // namespace normodoc
