/*
 * Lays out the message composer, a header with a close button and the block of recent messages in
 * one column. set() passes the form, busy flag and error on to MessageFields and the messages to
 * RecentMessages. Edits and sending go straight from the composer to the callbacks given at
 * construction; the sheet itself handles only closing.
 */
#include "TessarontScreens/projects/MessageSheet.h"

#include "TessarontKit/frame/FrameText.h"
#include "TessarontKit/projects/MessageText.h"
#include "TessarontScreens/controls/Lucide.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/SectionLabel.h"
#include "TessarontScreens/controls/SheetHeader.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/Styling.h"
#include "TessarontScreens/controls/TessarontButton.h"
#include "TessarontScreens/projects/MessageFields.h"
#include "TessarontScreens/projects/RecentMessages.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessaront {

MessageSheet::MessageSheet(Actions actions, WallClock clock, QWidget* parent) : QWidget(parent) {
    Styling::fillBackground(*this, Palette::surface());
    setAccessibleName(Styling::text(MessageText::sheetTitle));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Insets::box);
    column->setSpacing(Space::pt16);
    auto* head = new QHBoxLayout;
    head->addWidget(sheetHeader(Styling::text(MessageText::sheetTitle), Styling::text(MessageText::explanation), this), 1);
    auto* close = new TessarontButton({}, ButtonKind::quiet, ButtonSize::small, ButtonWidth::hug, this);
    close->setIcon(LucideIcons::icon(Lucide::x, 20, Palette::secondaryText()));
    close->setIconSize({20, 20});
    close->setAccessibleName(Styling::text(FrameText::close));
    // Takes its own copy of onClose, because actions does not outlive the constructor.
    connect(close, &QAbstractButton::clicked, this, [onClose = actions.onClose] {
        if (onClose)
            onClose();
    });
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);
    // The composer's hint is switched off, since the header above already shows the same
    // explanation.
    m_fields = new MessageFields({std::move(actions.onForm), std::move(actions.onSend)}, false, std::move(clock), this);
    column->addWidget(m_fields);
    // The heading and the list share one parent, so a single visibility switch hides both.
    m_recentBlock = new QWidget(this);
    auto* recent = new QVBoxLayout(m_recentBlock);
    recent->setContentsMargins(0, 0, 0, 0);
    recent->setSpacing(Space::pt12);
    recent->addWidget(new SectionLabel(Styling::text(MessageText::recentHeading), m_recentBlock));
    m_recent = new RecentMessages(m_recentBlock);
    recent->addWidget(m_recent);
    column->addWidget(m_recentBlock);
    // Takes up the spare height, so the content stays together at the top.
    column->addStretch(1);
}

void MessageSheet::set(const Project& project, const MessageForm& form,
                       const std::optional<std::vector<TeamMessage>>& messages, bool busy,
                       const std::optional<std::string>& error) {
    m_fields->set(project, form, busy, error);
    // No list and an empty list are treated alike: the block is hidden and m_recent is not
    // updated. It then still holds the entries of the last list that had messages, so recent()
    // alone does not tell whether any are shown.
    bool any = messages && !messages->empty();
    if (any)
        m_recent->set(*messages);
    m_recentBlock->setVisible(any);
}

}
