#pragma once

#include <map>
#include <string>

#include "model/Control.h"

namespace dovani::model {

// What renders a table's controls: told of each control that changed.
class ControlView {
  public:
    virtual ~ControlView() = default;
    virtual void ControlChanged(ControlId id) = 0;
};

// The controls of one window by their IDs, in ID order. Every change made through the table is
// told to its view, so that a window model cannot change a control without the screen following.
class ControlTable {
  public:
    void SetView(ControlView* view) { view_ = view; }

    void Add(Control control);
    bool Contains(int id) const { return controls_.contains(id); }
    // An ID the window does not have is a programming error: std::out_of_range.
    Control& At(ControlId id);
    const Control& operator[](ControlId id) const;
    const std::map<int, Control>& All() const { return controls_; }

    // Changes one control and tells the view.
    template <class Change>
    void Update(ControlId id, Change&& change) {
        change(At(id));
        Changed(id);
    }
    void SetCaption(ControlId id, const std::wstring& text);
    void SetEnabled(ControlId id, bool enabled);
    void Changed(ControlId id) const;

  private:
    std::map<int, Control> controls_;
    ControlView* view_ = nullptr;
};

}  // namespace dovani::model
