// NewProjectModel: the new-project sheet's state and work for one showing of the sheet. Its first
// step takes a name and a repository folder and creates the project; its second shows the
// project's webhook address and its secret, which lives only in this state: closing the sheet
// drops it, and nothing can show it again. One create call at a time; while it runs the sheet is
// inert, and a failure keeps what was typed.
#pragma once

#include "TessarontKit/app/ModelFrame.h"
#include "TessarontKit/projects/ProjectRepository.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

struct NewProjectForm {
    std::string name;
    std::string repositoryPath;
    // A create call is under way.
    bool busy = false;
    // The message of the last failed attempt.
    std::optional<std::string> error;
    // The project the service created; once present the sheet shows its second step.
    std::optional<CreatedProject> created;

    // Not busy, and a name beyond spaces and tabs.
    bool canSubmit() const;

    friend bool operator==(const NewProjectForm&, const NewProjectForm&) = default;
};

struct NewProjectState {
    NewProjectForm form;
    WorkState work;

    friend bool operator==(const NewProjectState&, const NewProjectState&) = default;
};

namespace NewProjectText {

inline constexpr std::string_view title = "New project";
inline constexpr std::string_view subtitle = "Agents work in a repository on your computer";
inline constexpr std::string_view nameLabel = "Name";
inline constexpr std::string_view namePlaceholder = "Acme App";
inline constexpr std::string_view repositoryHint = "A folder with a git repository. The code never leaves your computer.";
inline constexpr std::string_view nextTitle = "Next: connect your product";
inline constexpr std::string_view nextText =
    "You get a webhook address and a secret. Your product sends events there, and the team starts on them.";
inline constexpr std::string_view create = "Create project";
inline constexpr std::string_view creating = "Creating…";
inline constexpr std::string_view readySuffix = " is ready";
inline constexpr std::string_view readySubtitle = "Connect your product: it sends events, the team starts on them";
inline constexpr std::string_view addressLabel = "Webhook address";
inline constexpr std::string_view addressHint = "POST your product’s events here.";
inline constexpr std::string_view secretLabel = "Webhook secret";
inline constexpr std::string_view secretHint =
    "Shown only now. Sign each request with HMAC-SHA256 in X-Tessaront-Signature.";
inline constexpr std::string_view copyTitle = "Copy the secret before you close this window";
inline constexpr std::string_view copyText = "Tessaront keeps it in Secret Manager and never shows it again.";
inline constexpr std::string_view copySecret = "Copy secret";
inline constexpr std::string_view done = "Done";
inline constexpr std::string_view checkNameAndPath = "Check the name and the path.";

// "Repository on <computer>", or "Repository" without one.
std::string repositoryLabel(const std::optional<std::string>& computer);
// The words of a failed create: 400 the name or path, another status not answering, no answer
// no connection; signed out goes to the sign-out action.
Failure failure(const std::exception_ptr& error);

}

class NewProjectModel : public ModelFrame<NewProjectState> {
public:
    using State = NewProjectState;

    NewProjectModel(ProjectRepository repository, WorkContext context, std::function<void()> onSignedOut);

    // Typing; ignored while a create call runs.
    void setName(std::string name);
    void setRepositoryPath(std::string path);
    // A folder chosen in the file chooser: its path replaces the typed one, and its name becomes
    // the project's name while none was typed.
    void choseFolder(const std::string& path);
    // Creates the project from the name and path, trimmed of spaces and tabs (no path: none sent).
    // Does nothing while a call runs or without a name; true when a call started.
    bool submit();

    // The created project's webhook address; none before it is created.
    std::optional<std::string> webhookAddress() const;

private:
    ProjectRepository m_repository;
};

}
