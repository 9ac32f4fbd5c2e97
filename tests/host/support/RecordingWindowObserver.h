/*
 * Records, in call order, what the window model reports through its observer: changed control ids,
 * repaints with the caption at that moment, and counts of form changes, shows and closes. It
 * registers itself with the window when built and clears the registration when destroyed, so it
 * must not outlive the window. Copying is deleted so that only one object holds the registration.
 */
#pragma once

#include <string>
#include <vector>

#include "model/WindowModel.h"

namespace dovani::test {

// Stands in for the Win32 view: notes what the logic asked the window to do.
class RecordingWindowObserver final : public model::WindowObserver {
  public:
    // A control painted at once, with its text at that moment.
    struct Repaint {
        model::ControlId id;
        std::wstring caption;
    };

    explicit RecordingWindowObserver(model::WindowModel& window) : window_(window) {
        window_.SetObserver(this);
    }
    ~RecordingWindowObserver() override { window_.SetObserver(nullptr); }
    RecordingWindowObserver(const RecordingWindowObserver&) = delete;
    RecordingWindowObserver& operator=(const RecordingWindowObserver&) = delete;

    const std::vector<Repaint>& Repaints() const { return repaints_; }
    const std::vector<model::ControlId>& Changed() const { return changed_; }
    int FormChanges() const { return formChanges_; }
    int Shows() const { return shows_; }
    int Closes() const { return closes_; }

    void ControlChanged(model::ControlId id) override { changed_.push_back(id); }
    void FormChanged() override { ++formChanges_; }
    void RepaintNow(model::ControlId id) override {
        // The caption is copied now, so later text changes do not alter this entry.
        repaints_.push_back({id, window_[id].caption});
    }
    void ShowRequested() override { ++shows_; }
    void CloseRequested() override { ++closes_; }

  private:
    model::WindowModel& window_;
    std::vector<Repaint> repaints_;
    std::vector<model::ControlId> changed_;
    int formChanges_ = 0;
    int shows_ = 0;
    int closes_ = 0;
};

}  // namespace dovani::test
