// ProjectPages: the project pages of the signed-in account, by project. Opening a project gives
// the page model that still lives for it (an action of an earlier opening, Run now right before
// Back, is still under way and holds it) or a new one, so the page opened again shows that
// action's end where the person pressed it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tessaront {

class ProjectPageModel;

class ProjectPages {
public:
    using Make = std::function<std::shared_ptr<ProjectPageModel>(const std::string& projectId)>;

    explicit ProjectPages(Make make) : m_make(std::move(make)) {}

    // The page of projectId: the one still alive, else a new one.
    std::shared_ptr<ProjectPageModel> open(const std::string& projectId);
    // The sign-out: every later opening starts anew.
    void forget() { m_pages.clear(); }

private:
    Make m_make;
    std::map<std::string, std::weak_ptr<ProjectPageModel>> m_pages;
};

}
