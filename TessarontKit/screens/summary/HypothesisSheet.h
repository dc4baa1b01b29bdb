// HypothesisSheet: the sheet in which a proposed hypothesis is reviewed, its five fields edited
// and approved, or the review cancelled. It keeps nothing of its own: every edit goes to the
// caller as the whole form, and set() shows the form, the busy state and the error it is given.
#pragma once

#include "TessarontKit/screens/controls/SheetFrame.h"
#include "TessarontKit/service/Timestamps.h"
#include "TessarontKit/summary/HypothesisForm.h"

#include <functional>
#include <optional>
#include <string>

class QLabel;

namespace tessaront {

class FormField;
class TessarontButton;

class HypothesisSheet : public SheetFrame {
public:
    struct Actions {
        std::function<void(HypothesisForm)> onEdit;
        std::function<void()> onApprove;
        std::function<void()> onClose;
    };

    HypothesisSheet(const HypothesisForm& form, const date::time_zone& zone, Actions actions, QWidget* parent = nullptr);

    void set(const HypothesisForm& form, bool busy, const std::optional<std::string>& error);

    TessarontButton* approveButton() const { return m_approve; }
    TessarontButton* cancelButton() const { return m_cancel; }
    FormField* field(int position) const { return position >= 0 && position < 5 ? m_fields[position] : nullptr; }
    QLabel* errorLine() const { return m_error; }
    // The sheet's title: "H-12 · Shorter signup form".
    static QString title(const Hypothesis& hypothesis);

private:
    void edited(int position, const QString& text);

    HypothesisForm m_form;
    Actions m_actions;
    bool m_busy = false;
    FormField* m_fields[5] = {};
    QLabel* m_error = nullptr;
    TessarontButton* m_cancel = nullptr;
    TessarontButton* m_approve = nullptr;
};

}
