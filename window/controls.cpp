/*
 * Keeps the state of a window's controls and reports changes to a single observer. Controls enrol
 * themselves with the tree as they are constructed; applyLayout then pairs them with the rows of
 * the layout table, copies the design into their fields and links containers with their children.
 * From then on a setter compares, stores the new value and calls ControlTree::notify, which runs
 * the observer before the setter returns. A setter that finds nothing to change stays silent, so a
 * view that writes the same value back starts no loop. The layout must be applied before list
 * lines are selected or pressed, because multiSelect() reads the control's layout row.
 */
#include "window/controls.h"

#include <algorithm>
#include <stdexcept>

namespace normodoc {

// Until the first row is placed the search covers the enrolled controls, afterwards only the
// placed ones. During applyLayout a container whose row comes later is therefore usually not found
// at all. An unknown name gives null.
Control* ControlTree::find(std::string_view name) const {
    for (Control* control : ordered_.empty() ? enrolled_ : ordered_) {
        if (control->name() == name) return control;
    }
    return nullptr;
}

// Without an observer the change is still stored in the control; only the report is dropped.
void ControlTree::notify(Control& control, Property property) {
    if (observer_ != nullptr) observer_->controlChanged(control, property);
}

// Works once per tree: a control that already has a layout row is refused. The fields are written
// directly, not through the setters, so the observer hears nothing of the initial design. A throw
// part way leaves the earlier rows applied.
void ControlTree::applyLayout() {
    const auto table = layoutTable();
    // Equal counts, together with the refusal of a control that is already placed, make the
    // pairing one to one: when the loop ends, no control is left without a row.
    if (table.size() != enrolled_.size()) {
        throw std::logic_error("layout table and window disagree on the number of controls");
    }
    ordered_.clear();
    for (const ControlLayout& row : table) {
        auto it = std::find_if(enrolled_.begin(), enrolled_.end(),
                               [&](const Control* c) { return c->name() == row.name; });
        if (it == enrolled_.end()) {
            throw std::logic_error("layout names a control the window lacks: " +
                                   std::string(row.name));
        }
        Control& control = **it;
        // A non-null layout_ means an earlier row took this control, as happens when two rows
        // carry the same name.
        if (control.kind() != row.kind || control.layout_ != nullptr) {
            throw std::logic_error("layout row does not fit control " + control.name());
        }
        // The control keeps a pointer to the row itself, not a copy, so the table has to outlive
        // the controls.
        control.layout_ = &row;
        control.text_ = row.text;
        control.left_ = row.left;
        control.top_ = row.top;
        control.width_ = row.width;
        control.height_ = row.height;
        control.visible_ = row.visible;
        if (!row.container.empty()) {
            // For the first row placed, find still searches all enrolled controls and can return a
            // container without a layout. That is why layout_ is tested as well as null.
            Control* parent = find(row.container);
            // Containers come first in the table, so the parent is already placed.
            if (parent == nullptr || parent->layout_ == nullptr) {
                throw std::logic_error("layout container missing or out of order for " +
                                       control.name());
            }
            control.parent_ = parent;
            // Children are appended in table order, so the table decides which sibling counts as
            // topmost.
            parent->children_.push_back(&control);
        }
        ordered_.push_back(&control);
    }
}

// Only the pointer is stored, since the derived part is not yet constructed here. The tree has no
// way to drop a control again, so controls must live as long as the tree is used.
Control::Control(ControlTree& tree, ControlKind kind, std::string_view name)
    : tree_(tree), kind_(kind), name_(name) {
    tree.enrol(this);
}

// The single-value setters such as setLeft pass through here with the other three values
// unchanged. Moving and resizing in one call gives one notification instead of up to four.
void Control::setGeometry(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    changed(Property::Geometry);
}

// Children keep their own flags and send no notification, so the observer has to work out for
// itself what a hidden container hides.
void Control::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    changed(Property::Visible);
}

// Decided by kind alone: a hidden control still answers true, and a kind added later takes focus
// unless it is listed here.
bool Control::takesFocus() const {
    switch (kind_) {
        case ControlKind::Frame:
        case ControlKind::Label:
        case ControlKind::DataControl:
            return false;
        default:
            return true;
    }
}

// On a combo box this leaves the chosen line as it is; setEditText is the call that also gives up
// the choice.
void Control::setText(std::string_view text) {
    if (text == text_) return;
    text_ = text;
    changed(Property::Text);
}

void OptionButton::setValue(bool value) {
    if (value == value_) return;
    value_ = value;
    changed(Property::Selection);
}

// The others are cleared first, so the observer sees at most one selected button in the group.
// Going from Option3 to Option5 reports Option3 off, then Option5 on. Without a container there is
// no group, and only this button changes.
void OptionButton::select() {
    if (parent() != nullptr) {
        for (Control* sibling : parent()->children()) {
            if (sibling != this && sibling->kind() == ControlKind::OptionButton) {
                static_cast<OptionButton*>(sibling)->setValue(false);
            }
        }
    }
    setValue(true);
}

// The highlight list grows with the lines, because both are read with the same index. The current
// line stays where it was.
void ListBox::addItem(std::string_view line) {
    items_.emplace_back(line);
    selected_.push_back(false);
    changed(Property::Items);
}

// One Items notification covers the lost selection too; no Selection follows, so the observer must
// reread the current line on Items.
void ListBox::clear() {
    pressedIndex_ = -1;
    if (items_.empty() && listIndex_ == -1) return;
    items_.clear();
    selected_.clear();
    listIndex_ = -1;
    changed(Property::Items);
}

void ListBox::setListIndex(int index) {
    if (index < -1 || index >= listCount()) return;
    bool change = index != listIndex_;
    listIndex_ = index;
    if (!multiSelect()) {
        for (int i = 0; i < listCount(); ++i) {
            if (selected_[i] != (i == index)) {
                selected_[i] = i == index;
                change = true;
            }
        }
    }
    if (change) changed(Property::Selection);
}

bool ListBox::selected(int index) const {
    return index >= 0 && index < listCount() && selected_[index];
}

// With single selection, highlighting goes through setListIndex so that the previous line loses
// its highlight. Clearing a highlight leaves the current line alone.
void ListBox::setSelected(int index, bool selected) {
    if (index < 0 || index >= listCount() || selected_[index] == selected) return;
    if (!multiSelect() && selected) {
        setListIndex(index);
        return;
    }
    selected_[index] = selected;
    changed(Property::Selection);
}

// Checking the sign is enough: setListIndex refuses indices past the end, and clear resets the
// index to -1.
std::string ListBox::currentText() const {
    return listIndex_ >= 0 ? items_[listIndex_] : std::string();
}

void ListBox::press(int row) {
    pressedIndex_ = row >= 0 && row < listCount() ? row : -1;
    if (pressedIndex_ < 0) return;
    if (multiSelect()) setSelected(row, !selected(row));
    setListIndex(row);
}

void ComboBox::addItem(std::string_view line) {
    items_.emplace_back(line);
    changed(Property::Items);
}

// Selection is reported before the text is copied, so at that moment the edit field still holds
// its old text. Index -1 drops the choice but keeps the text.
void ComboBox::setListIndex(int index) {
    if (index < -1 || index >= static_cast<int>(items_.size())) return;
    if (index != listIndex_) {
        listIndex_ = index;
        changed(Property::Selection);
    }
    // Done even when the index is unchanged, which restores the line's text if setText had
    // replaced it.
    if (index >= 0) setText(items_[index]);
}

// The text is not compared with the lines: typing exactly what a line says still leaves the index
// at -1. Only the first edit after a choice reports Selection.
void ComboBox::setEditText(std::string_view text) {
    if (listIndex_ != -1) {
        listIndex_ = -1;
        changed(Property::Selection);
    }
    setText(text);
}

}  // namespace normodoc
