// EscalationDetailView: one escalation in full, the right-hand pane of the inbox: its state and
// who asked, the verdict, what the agent did, the question, the options to pick from, what
// happens without an answer, the cost and reversibility of the option in view, the evidence, and
// the answer bar (a note, Approve, Edit, Respond and Reject) or, once answered, the answered
// line. Built once: showing another escalation or a change of the same one updates the widgets
// in place. Edit and Respond with an empty note ask for the text in the answer sheet.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/screens/controls/SheetHost.h"
#include "TessarontKit/service/WallClock.h"
#include "contracts/EscalationRecords.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace tessaront {

class FlowLayout;
class InboxModel;
class StatusChip;
class TessarontButton;

namespace detail_view {
class OptionRow;
class Section;
class ToolCallSection;
}

class EscalationDetailView : public QWidget {
public:
    // onLink: open this address; sheets presents the answer sheet; both outlive the view.
    EscalationDetailView(std::shared_ptr<InboxModel> model, SheetHost& sheets, WallClock clock,
                         std::function<void(const std::string& url)> onLink, QWidget* parent = nullptr);
    ~EscalationDetailView() override;

    // Shows escalation as the inbox holds it now. Another id starts afresh: an empty note, no
    // message, the recommended option picked.
    void show(const Escalation& escalation);
    const std::optional<Escalation>& escalation() const { return m_escalation; }

    // The controls, for the tests and the gallery.
    QLineEdit* note() const { return m_note; }
    TessarontButton* button(int index) const { return m_buttons[std::size_t(index)]; }
    static constexpr int approveButton = 0, editButton = 1, respondButton = 2, rejectButton = 3;

private:
    void render();
    void renderOptions(bool sending);
    void renderFacts();
    void renderEvidence();
    void press(int control);
    void pick(std::size_t index);
    void openSheet(const EscalationAnswerKind& kind);
    void send(const std::string& id, EscalationAnswer answer);

    std::shared_ptr<InboxModel> m_model;
    SheetHost& m_sheets;
    // The answer sheet of this detail; it closes with the detail.
    SheetHost::Handle m_sheet;
    WallClock m_clock;
    std::function<void(const std::string&)> m_onLink;

    std::optional<Escalation> m_escalation;
    std::optional<std::string> m_problem;
    std::optional<std::size_t> m_picked;
    std::vector<std::string> m_evidenceShown;

    QScrollArea* m_scroll = nullptr;
    StatusChip* m_chip = nullptr;
    QLabel* m_source = nullptr;
    QLabel* m_title = nullptr;
    detail_view::Section* m_did = nullptr;
    detail_view::Section* m_question = nullptr;
    detail_view::ToolCallSection* m_toolCall = nullptr;
    QWidget* m_optionsBox = nullptr;
    std::vector<detail_view::OptionRow*> m_options;
    QWidget* m_facts = nullptr;
    std::array<detail_view::Section*, 3> m_factColumns{};
    QWidget* m_evidence = nullptr;
    FlowLayout* m_evidenceFlow = nullptr;
    std::vector<QWidget*> m_evidenceItems;
    QLabel* m_problemLabel = nullptr;
    QWidget* m_controls = nullptr;
    QWidget* m_answeredBar = nullptr;
    QLineEdit* m_note = nullptr;
    std::array<TessarontButton*, 4> m_buttons{};
    QLabel* m_answered = nullptr;
};

}
