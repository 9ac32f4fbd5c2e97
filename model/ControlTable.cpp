/*
 * Builds controls with default settings and keeps one window's controls in a map keyed by ID.
 * Every change is routed through Update, so the attached view hears of it. MakeControl sets only
 * identity, parent and placement; every other field keeps Control's defaults.
 */
#include "model/ControlTable.h"

#include <stdexcept>

namespace dovani::model {

Control MakeControl(ControlId id, const wchar_t* name, ControlKind kind, int parent, int left,
                    int top, int width, int height) {
    Control c;
    c.id = id;
    c.name = name;
    c.kind = kind;
    c.parent = parent;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    return c;
}

void ControlTable::Add(Control control) {
    const int id = control.id;
    // emplace keeps the first control added under an ID, so a second Add with the same ID is
    // silently dropped rather than replacing it.
    controls_.emplace(id, std::move(control));
}

Control& ControlTable::At(ControlId id) {
    auto it = controls_.find(id);
    if (it == controls_.end()) throw std::out_of_range("unknown control");
    return it->second;
}

const Control& ControlTable::operator[](ControlId id) const {
    auto it = controls_.find(id);
    if (it == controls_.end()) throw std::out_of_range("unknown control");
    return it->second;
}

void ControlTable::SetCaption(ControlId id, const std::wstring& text) {
    Update(id, [&](Control& c) { c.caption = text; });
}

void ControlTable::SetEnabled(ControlId id, bool enabled) {
    Update(id, [&](Control& c) { c.enabled = enabled; });
}

// Without a view, as in tests or before SetView, the change still applies and only the notice is
// skipped.
void ControlTable::Changed(ControlId id) const {
    if (view_ != nullptr) view_->ControlChanged(id);
}

}  // namespace dovani::model
