/*
 * Builds the review sheet for one proposed hypothesis and keeps it in step with the form its
 * caller holds. The constructor lays out the header, evidence, five fields, a note and the footer,
 * then ends in set(), which decides the label and state of Approve. Typing runs the other way: a
 * field calls edited(), which writes the text into m_form and hands a copy to onEdit. The specs
 * table, fieldOf() and m_fields share the positions 0 to 4, so they have to agree on the order.
 */
#include "TessarontKit/screens/summary/HypothesisSheet.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/FormField.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SectionLabel.h"
#include "TessarontKit/screens/controls/SheetHeader.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/app/FrameText.h"
#include "TessarontKit/summary/SummaryText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessaront {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

struct FieldSpec {
    std::string_view title;
    std::string_view placeholder;
    FormField::Lines lines;
};

// The order here is the order on the sheet and must match the cases of fieldOf(): row 3, the
// window field, is read from and written to form.window. A row moved here alone would show one
// field's text under another's title.
constexpr FieldSpec specs[5] = {
    {SummaryText::changeField, SummaryText::changePlaceholder, FormField::Lines::several},
    {SummaryText::metricField, SummaryText::metricPlaceholder, FormField::Lines::one},
    {SummaryText::expectField, SummaryText::expectPlaceholder, FormField::Lines::one},
    {SummaryText::windowField, SummaryText::windowPlaceholder, FormField::Lines::one},
    {SummaryText::stopField, SummaryText::stopPlaceholder, FormField::Lines::one},
};

// Returns a reference into the form, so one function serves reading in set() and writing in
// edited(). A position other than 0 to 3 lands on stopIf, so callers have to stay within 0 to 4.
std::string& fieldOf(HypothesisForm& form, int position) {
    switch (position) {
    case 0: return form.change;
    case 1: return form.metric;
    case 2: return form.expect;
    case 3: return form.window;
    default: return form.stopIf;
    }
}

}

QString HypothesisSheet::title(const Hypothesis& hypothesis) {
    return qt(SummaryText::hypothesisTag(hypothesis.number) + " \u00B7 " + hypothesis.title);
}

HypothesisSheet::HypothesisSheet(const HypothesisForm& form, const date::time_zone& zone, Actions actions, QWidget* parent)
    : SheetFrame(Space::pt14, parent), m_form(form), m_actions(std::move(actions)) {
    auto* column = body();
    column->addWidget(sheetHeader(title(form.hypothesis), qt(SummaryText::proposedLine(form.hypothesis, zone)), this));

    auto* evidence = new QVBoxLayout;
    evidence->setSpacing(Space::pt6);
    evidence->addWidget(new SectionLabel(Styling::text(SummaryText::evidenceHeading), this));
    evidence->addWidget(Styling::label(qt(form.hypothesis.evidence), Fonts::caption(), Palette::secondaryText(),
                                       Styling::Wrap::yes, this));
    column->addLayout(evidence);

    for (int i = 0; i < 5; ++i) {
        FormField::Look look;
        look.title = Styling::text(specs[i].title);
        look.placeholder = Styling::text(specs[i].placeholder);
        look.lines = specs[i].lines;
        // i is captured by value, so each field still reports its own position after the loop has
        // ended.
        m_fields[i] = new FormField(look, [this, i](const QString& text) { edited(i, text); }, this);
        m_fields[i]->setText(qt(fieldOf(m_form, i)));
        column->addWidget(m_fields[i]);
    }

    auto* note = new QHBoxLayout;
    note->setSpacing(Space::pt6);
    auto* shield = new QLabel(this);
    shield->setPixmap(LucideIcons::image(Lucide::shieldCheck, 14, Palette::secondaryText(), devicePixelRatioF()));
    shield->setFixedSize(14, 14);
    note->addWidget(shield, 0, Qt::AlignTop);
    note->addWidget(Styling::label(qt(std::string(SummaryText::approvalNote)), Fonts::caption(), Palette::secondaryText(),
                                   Styling::Wrap::yes, this, Qt::AlignLeft | Qt::AlignTop),
                    1, Qt::AlignTop);
    column->addLayout(note);

    auto* footer = addFooter([this] {
        if (m_actions.onClose)
            m_actions.onClose();
    });
    m_error = footer->errorLine();
    m_cancel = footer->cancelButton();
    m_approve = new TessarontButton(Styling::text(SummaryText::approve), ButtonKind::primary, ButtonSize::regular, ButtonWidth::hug, this);
    m_approve->setIcon(LucideIcons::icon(Lucide::check, 16, Palette::onAccent()));
    connect(m_approve, &QAbstractButton::clicked, this, [this] {
        if (m_approve->isEnabled() && m_actions.onApprove)
            m_actions.onApprove();
    });
    footer->addTrailing(m_approve);
    set(form, false, std::nullopt);
}

void HypothesisSheet::edited(int position, const QString& text) {
    // The text goes into m_form first, so the form sent out carries it beside the other four
    // fields. onEdit takes the form by value: a set() that replaces m_form while the callback runs
    // does not alter what the caller received.
    fieldOf(m_form, position) = text.toStdString();
    if (m_actions.onEdit)
        m_actions.onEdit(m_form);
}

void HypothesisSheet::set(const HypothesisForm& form, bool busy, const std::optional<std::string>& error) {
    m_form = form;
    m_busy = busy;
    for (int i = 0; i < 5; ++i)
        m_fields[i]->setText(qt(fieldOf(m_form, i)));
    m_approve->setLabel(busy ? Styling::text(FrameText::sending) : Styling::text(SummaryText::approve));
    // Both conditions have to hold: a form that canApprove() still cannot be sent a second time
    // while busy.
    m_approve->setEnabled(!busy && m_form.canApprove());
    footer()->setError(error);
}

}
