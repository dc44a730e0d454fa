// MainView's order of the widgets: stacking among siblings and the tab order, both
// from the layout table.
#include <algorithm>
#include <vector>

#include "view/main_view.h"

namespace normodoc {

void MainView::applyStacking() {
    // Among siblings the first listed lies on top: raise from the last to the first.
    std::vector<const Control*> topLevel;
    for (const Control* control : form_.controls()) {
        if (control->parent() == nullptr) topLevel.push_back(control);
        const auto& children = control->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (QWidget* widget = widgetFor(**it)) widget->raise();
        }
    }
    for (auto it = topLevel.rbegin(); it != topLevel.rend(); ++it) {
        if (QWidget* widget = widgetFor(**it)) widget->raise();
    }
}

void MainView::applyTabOrder() {
    std::vector<const Control*> order;
    for (const Control* control : form_.controls()) {
        if (control->takesFocus() && control->layout().tabIndex >= 0 && widgetFor(*control)) {
            order.push_back(control);
        }
    }
    std::sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
        return a->layout().tabIndex < b->layout().tabIndex;
    });
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(widgetFor(*order[i - 1]), widgetFor(*order[i]));
    }
}

}  // namespace normodoc
