// Controls as plain values: the properties the handlers read and set, and the fixed
// behaviour of each kind (option groups, list selection). No toolkit in here; a view
// mirrors them through ControlObserver.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "window/layout.h"

namespace normodoc {

class Control;

enum class Property {
    Text,       // caption or text
    Visible,    // the control's own Visible flag
    Geometry,   // left, top, width, height
    Items,      // lines of a list or combo box
    Selection,  // current line, highlighted lines, option value
};

// Told about every change of a control's property, after the change.
class ControlObserver {
  public:
    virtual ~ControlObserver() = default;
    virtual void controlChanged(Control& control, Property property) = 0;
    // The window's own position, and the keyboard focus, set by the program.
    virtual void windowMoved() {}
    virtual void focusMoved(Control* /*focus*/) {}
};

// Owns nothing: it knows every control of one window by name and passes their
// changes on to the observer.
class ControlTree {
  public:
    ControlTree() = default;
    ControlTree(const ControlTree&) = delete;
    ControlTree& operator=(const ControlTree&) = delete;

    // In the order of the layout table.
    const std::vector<Control*>& controls() const { return ordered_; }
    Control* find(std::string_view name) const;

    void setObserver(ControlObserver* observer) { observer_ = observer; }
    ControlObserver* observer() const { return observer_; }
    void notify(Control& control, Property property);

  protected:
    // Gives every registered control its design from the layout table; throws
    // std::logic_error where the table and the registered controls disagree.
    void applyLayout();

  private:
    friend class Control;
    void enrol(Control* control) { enrolled_.push_back(control); }

    std::vector<Control*> enrolled_;
    std::vector<Control*> ordered_;
    ControlObserver* observer_ = nullptr;
};

class Control {
  public:
    Control(ControlTree& tree, ControlKind kind, std::string_view name);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    ControlKind kind() const { return kind_; }
    const ControlLayout& layout() const { return *layout_; }
    Control* parent() const { return parent_; }
    // Topmost first.
    const std::vector<Control*>& children() const { return children_; }

    // Twips, relative to the container.
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setLeft(int twips) { setGeometry(twips, top_, width_, height_); }
    void setTop(int twips) { setGeometry(left_, twips, width_, height_); }
    void setWidth(int twips) { setGeometry(left_, top_, twips, height_); }
    void setHeight(int twips) { setGeometry(left_, top_, width_, twips); }
    void setGeometry(int left, int top, int width, int height);

    // The control's own flag; a hidden container hides it without changing it.
    bool visible() const { return visible_; }
    void setVisible(bool visible);

    // Whether the user can put the keyboard focus on it.
    bool takesFocus() const;

    const std::string& text() const { return text_; }
    void setText(std::string_view text);

  protected:
    void changed(Property property) { tree_.notify(*this, property); }

  private:
    friend class ControlTree;

    ControlTree& tree_;
    ControlKind kind_;
    std::string name_;
    const ControlLayout* layout_ = nullptr;
    Control* parent_ = nullptr;
    std::vector<Control*> children_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    std::string text_;
};

class Frame : public Control {
  public:
    Frame(ControlTree& tree, std::string_view name) : Control(tree, ControlKind::Frame, name) {}
    const std::string& caption() const { return text(); }
};

class Label : public Control {
  public:
    Label(ControlTree& tree, std::string_view name) : Control(tree, ControlKind::Label, name) {}
    const std::string& caption() const { return text(); }
    void setCaption(std::string_view caption) { setText(caption); }
};

class TextBox : public Control {
  public:
    TextBox(ControlTree& tree, std::string_view name) : Control(tree, ControlKind::TextBox, name) {}
};

class CommandButton : public Control {
  public:
    CommandButton(ControlTree& tree, std::string_view name)
        : Control(tree, ControlKind::CommandButton, name) {}
    const std::string& caption() const { return text(); }
};

class PictureBox : public Control {
  public:
    PictureBox(ControlTree& tree, std::string_view name)
        : Control(tree, ControlKind::PictureBox, name) {}
};

// A round selector; the option buttons of one container form a group in which at
// most one is selected.
class OptionButton : public Control {
  public:
    OptionButton(ControlTree& tree, std::string_view name)
        : Control(tree, ControlKind::OptionButton, name) {}
    const std::string& caption() const { return text(); }
    bool value() const { return value_; }
    // Selects this button and clears the others of its group. Raises no event.
    void select();

  private:
    void setValue(bool value);
    bool value_ = false;
};

// Lines in the order added, a current line (-1: none) and per-line highlight.
// With single selection the current line is the highlighted one.
class ListBox : public Control {
  public:
    ListBox(ControlTree& tree, std::string_view name) : Control(tree, ControlKind::ListBox, name) {}

    bool multiSelect() const { return layout().multi; }
    const std::vector<std::string>& items() const { return items_; }
    int listCount() const { return static_cast<int>(items_.size()); }
    void addItem(std::string_view line);
    // Removes every line; raises no event.
    void clear();

    int listIndex() const { return listIndex_; }
    // Makes line `index` current (-1: none); with single selection it also becomes
    // the one highlighted line. Out-of-range indices are refused.
    void setListIndex(int index);
    bool selected(int index) const;
    void setSelected(int index, bool selected);
    // The text of the current line, or empty.
    std::string currentText() const;

    // A mouse press on line `row` (-1: on no line, below the last). A press on a
    // line makes it current and, with multiple selection, toggles its highlight; a
    // press on no line changes neither.
    void press(int row);
    // The line the last press landed on, or -1.
    int pressedIndex() const { return pressedIndex_; }

  private:
    std::vector<std::string> items_;
    std::vector<bool> selected_;
    int listIndex_ = -1;
    int pressedIndex_ = -1;
};

// An edit field (text()) with a drop-down list of lines in the order added.
class ComboBox : public Control {
  public:
    ComboBox(ControlTree& tree, std::string_view name)
        : Control(tree, ControlKind::ComboBox, name) {}

    const std::vector<std::string>& items() const { return items_; }
    void addItem(std::string_view line);
    int listIndex() const { return listIndex_; }
    // Makes line `index` the chosen one and copies it into the edit field. Raises no
    // event. Out-of-range indices are refused.
    void setListIndex(int index);
    // Typing into the edit field: the chosen line no longer stands there.
    void setEditText(std::string_view text);

  private:
    std::vector<std::string> items_;
    int listIndex_ = -1;
};

// A record navigator with first, previous, next and last buttons around its caption,
// bound to the table its layout names. The window does the reading (MainForm).
class DataControl : public Control {
  public:
    DataControl(ControlTree& tree, std::string_view name)
        : Control(tree, ControlKind::DataControl, name) {}
    const std::string& caption() const { return text(); }
};

enum class DataMove { First, Previous, Next, Last };

}  // namespace normodoc
