// ConnectionSheets: the add and edit sheets of a connection. Neither keeps state: each renders
// the page's form, hands every edit back through onForm, and reports Connect or Save and the
// close. The page presents them through the sheet host with defaultButton() as the Return key's.
#pragma once

#include "TessarontKit/connections/ConnectionForms.h"
#include "contracts/ProjectRecords.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QHBoxLayout;

namespace tessaront {

class FormField;
class ChoicePanel;
class SuggestionCard;
class SheetFooter;
class SuggestionIconLoader;
class TessarontButton;

class AddConnectionSheet : public QWidget {
public:
    struct Actions {
        std::function<void(const ConnectionForm&)> onForm;
        std::function<void()> onConnect;
        std::function<void()> onClose;
        // Opens a supplier's page in the browser (only http and https ever reach it).
        std::function<void(const std::string&)> openLink;
    };
    // icons may be none: the icons stay plain squares.
    AddConnectionSheet(Actions actions, SuggestionIconLoader* icons, QWidget* parent = nullptr);

    void set(const Project& project, const ConnectionForm& form, const std::vector<ConnectorSuggestion>& suggestions,
             const std::optional<std::string>& computer, bool busy, const std::optional<std::string>& error);

    TessarontButton* defaultButton() const { return m_connect; }
    TessarontButton* cancelButton() const;
    FormField* nameField() const { return m_name; }
    FormField* sourceField() const { return m_source; }
    SuggestionCard* suggestionCard(const std::string& id) const;
    ChoicePanel* typeCard(const ConnectorKind& kind) const;

private:
    void edit(const std::function<void(ConnectionForm&)>& change);

    Actions m_actions;
    SuggestionIconLoader* m_icons;
    ConnectionForm m_form;
    QLabel* m_subtitle;
    QWidget* m_suggested;
    QHBoxLayout* m_cards;
    std::map<std::string, SuggestionCard*> m_suggestionCards;
    std::vector<std::string> m_suggestionOrder;
    std::map<std::string, ChoicePanel*> m_types;
    FormField* m_name;
    FormField* m_source;
    QLabel* m_boxTitle;
    QLabel* m_boxText;
    QLabel* m_boxNote;
    SheetFooter* m_footer = nullptr;
    TessarontButton* m_connect;
    QWidget* m_content;
};

class EditConnectionSheet : public QWidget {
public:
    struct Actions {
        std::function<void(const EditConnectionForm&)> onForm;
        std::function<void()> onSave;
        std::function<void()> onClose;
    };
    explicit EditConnectionSheet(Actions actions, QWidget* parent = nullptr);

    void set(const Project& project, const EditConnectionForm& form, const std::optional<std::string>& computer,
             bool busy, const std::optional<std::string>& error);

    TessarontButton* defaultButton() const { return m_save; }
    TessarontButton* cancelButton() const;
    FormField* nameField() const { return m_name; }
    FormField* sourceField() const { return m_source; }

private:
    Actions m_actions;
    EditConnectionForm m_form;
    QLabel* m_subtitle;
    FormField* m_name;
    FormField* m_source;
    QLabel* m_boxTitle;
    SheetFooter* m_footer = nullptr;
    TessarontButton* m_save;
    QWidget* m_content;
};

}
