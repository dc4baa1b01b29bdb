/*
 * Holds the new-project form and takes it through one create call. Edits go through update() and
 * are dropped while the form is busy. submit() marks the form busy before it hands the call to
 * perform(), whose two callbacks write either the created project or the failure back into the
 * same form. webhookAddress() reads the project that the success callback stored.
 */
#include "TessarontKit/projects/NewProjectModel.h"

#include "TessarontKit/projects/ProjectCalls.h"
#include "TessarontKit/projects/RepositoryFolder.h"
#include "TessarontKit/service/ServiceFailure.h"
#include "foundation/text/TextUnits.h"

namespace tessaront {

bool NewProjectForm::canSubmit() const { return !busy && !TextUnits::trimmedOfBlanks(name).empty(); }

namespace NewProjectText {

std::string repositoryLabel(const std::optional<std::string>& computer) {
    return computer ? "Repository on " + *computer : std::string("Repository");
}

// Routed failures leave first, before a status is looked for. After that a 400 gives
// checkNameAndPath, a 503 gives notAnswering, and an error without an HTTP status gives
// noConnection.
Failure failure(const std::exception_ptr& error) {
    if (auto routed = ServiceFailure::routed(error))
        return *routed;
    if (auto status = ServiceFailure::httpStatus(error))
        return Failure::shown(std::string(*status == 400 ? checkNameAndPath : ProjectCalls::notAnswering));
    return Failure::shown(std::string(ProjectCalls::noConnection));
}

}

NewProjectModel::NewProjectModel(ProjectRepository repository, WorkContext context, std::function<void()> onSignedOut)
    : ModelFrame(context, &NewProjectText::failure, std::move(onSignedOut)), m_repository(std::move(repository)) {}

void NewProjectModel::setName(std::string name) {
    if (state().form.busy)
        return;
    update([&](State& next) { next.form.name = std::move(name); });
}

void NewProjectModel::setRepositoryPath(std::string path) {
    if (state().form.busy)
        return;
    update([&](State& next) { next.form.repositoryPath = std::move(path); });
}

void NewProjectModel::choseFolder(const std::string& path) {
    if (state().form.busy)
        return;
    auto name = RepositoryFolder::folderName(path);
    update([&](State& next) {
        next.form.repositoryPath = path;
        // A name of spaces or tabs counts as not typed and is replaced; choosing a second folder
        // keeps the name the first one filled in.
        if (TextUnits::trimmedOfBlanks(next.form.name).empty())
            next.form.name = name;
    });
}

bool NewProjectModel::submit() {
    const auto& form = state().form;
    // canSubmit() does not look at created, so without the second test another submit after a
    // success would create a second project.
    if (!form.canSubmit() || form.created)
        return false;
    ProjectInput input;
    input.name = TextUnits::trimmedOfBlanks(form.name);
    // A blank path leaves repositoryPath absent instead of sending an empty text.
    if (auto path = TextUnits::trimmedOfBlanks(form.repositoryPath); !path.empty())
        input.repositoryPath = std::move(path);
    // Busy is set before the call starts, so a second submit() and the setters are refused from
    // here on.
    update([](State& next) {
        next.form.busy = true;
        next.form.error.reset();
    });
    // The call works on its own copies of the repository and the input, not on the form.
    perform([repository = m_repository, input](const CancellationToken& cancel) { return repository.create(input, cancel); },
            [](State& next, CreatedProject& created) {
                next.form.busy = false;
                next.form.error.reset();
                next.form.created = std::move(created);
            },
            [this](const Ended& ended) {
                // The success callback above has already cleared busy for this case.
                if (ended.succeeded)
                    return;
                // A signed-out failure leaves no message: the sign-out takes over the window.
                update([&](State& next) {
                    // Name and path stay untouched for another attempt. Without a message, error
                    // stays as submit() reset it.
                    next.form.busy = false;
                    if (ended.message)
                        next.form.error = ended.message;
                });
            },
            Options::toCaller());
    return true;
}

std::optional<std::string> NewProjectModel::webhookAddress() const {
    const auto& created = state().form.created;
    if (!created)
        return std::nullopt;
    // The qualified name reaches the free function; unqualified, the member of the same name would
    // hide it.
    return tessaront::webhookAddress(m_repository.api().baseURL(), created->id);
}

}
