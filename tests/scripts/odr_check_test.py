#!/usr/bin/env python3
# The ODR check (scripts/odr-check.sh) on small planted projects shaped like ours: two libraries
# each define tessaront::Row and keep a list of rows, which gives both the same inline destructor.
# Rows of two layouts must fail the link, naming the type; rows of one layout must pass, so the
# failure is the duplicate's and not the flags'.
import os
import subprocess
import tempfile
import unittest

here = os.path.dirname(os.path.abspath(__file__))
repository = os.path.normpath(os.path.join(here, "..", ".."))
script = os.path.join(repository, "scripts", "odr-check.sh")

project = """cmake_minimum_required(VERSION 3.25)
project(Planted LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
list(APPEND CMAKE_MODULE_PATH "${TESSARONT_SOURCE_ROOT}/cmake")
if(TESSARONT_ODR_CHECK)
  include(TessarontODRCheck)
endif()
add_library(account STATIC account.cpp)
add_library(computers STATIC computers.cpp)
add_executable(planted main.cpp)
target_link_libraries(planted PRIVATE account computers)
"""


def library(name, members):
    return f"""#include <string>
#include <vector>
namespace tessaront {{
struct Row {{
{members}
}};
}}
std::size_t {name}Rows() {{
    std::vector<tessaront::Row> rows(2);
    return rows.size();
}}
"""


main = """#include <cstddef>
std::size_t accountRows();
std::size_t computersRows();
int main() { return int(accountRows() + computersRows()) == 4 ? 0 : 1; }
"""


def run_check(account_members, computers_members):
    with tempfile.TemporaryDirectory(prefix="tessaront-odr-") as root:
        source = os.path.join(root, "source")
        os.makedirs(source)
        files = {
            "CMakeLists.txt": project,
            "account.cpp": library("account", account_members),
            "computers.cpp": library("computers", computers_members),
            "main.cpp": main,
        }
        for name, text in files.items():
            with open(os.path.join(source, name), "w", encoding="utf-8") as out:
                out.write(text)
        environment = dict(os.environ, TESSARONT_JOBS="2")
        result = subprocess.run(["bash", script, source, os.path.join(root, "build")], capture_output=True,
                                text=True, timeout=240, env=environment)
        return result.returncode, result.stdout + result.stderr


class ODRCheckTest(unittest.TestCase):
    def test_one_name_with_two_layouts_fails_the_link(self):
        status, output = run_check("    std::string title;\n    std::string chip;",
                                   "    std::string title;\n    bool ready = false;")
        self.assertNotEqual(status, 0, output)
        self.assertIn("violates the C++ One Definition Rule [-Werror=odr]", output)
        self.assertIn("struct Row", output)

    def test_one_name_with_one_layout_passes(self):
        members = "    std::string title;\n    bool ready = false;"
        status, output = run_check(members, members)
        self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
