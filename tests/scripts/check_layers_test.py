#!/usr/bin/env python3
#
# The layer check against small planted trees (each wrong include must fail, naming its file and
# line) and against the repository itself, which must pass.
import os
import subprocess
import sys
import tempfile
import unittest

here = os.path.dirname(os.path.abspath(__file__))
repository = os.path.normpath(os.path.join(here, "..", ".."))
script = os.path.join(repository, "scripts", "check-layers.py")


def run_check(root):
    result = subprocess.run([sys.executable, script, root], capture_output=True, text=True, timeout=60)
    return result.returncode, result.stdout + result.stderr


def plant(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


def includes(*lines):
    return "#pragma once\n" + "".join(line + "\n" for line in lines)


class LayerCheckTest(unittest.TestCase):
    def test_the_repository_passes(self):
        status, output = run_check(repository)
        self.assertEqual(status, 0, output)
        self.assertIn("layer check passed", output)

    def test_includes_that_follow_the_order_pass(self):
        tree = {
            "foundation/Error.h": includes("#include <string>"),
            "foundation/json/JSON.h": includes('#include "foundation/Error.h"'),
            "foundation/json/JSON.cpp": includes('#include "foundation/json/JSON.h"', '#include "JSON.h"'),
            "contracts/JSONValue.h": includes('#include "foundation/json/JSON.h"'),
            "TessarontRunner/process/ChildProcess.h": includes('#include "contracts/JSONValue.h"'),
            "TessarontRunner/agents/Agent.h": includes('#include "TessarontRunner/process/ChildProcess.h"'),
            "TessarontRunner/connectors/ToolDescriptor.h": includes('#include "TessarontRunner/process/ChildProcess.h"'),
            "TessarontRunner/mcp/MCPSession.h": includes('#include "TessarontRunner/process/ChildProcess.h"',
                                                         '#include "TessarontRunner/connectors/ToolDescriptor.h"'),
            "TessarontRunner/schema/OpenAPITools.h": includes('#include "TessarontRunner/connectors/ToolDescriptor.h"'),
            "TessarontRunner/discovery/ConnectorDiscoverer.h": includes('#include "TessarontRunner/mcp/MCPSession.h"',
                                                                        '#include "TessarontRunner/schema/OpenAPITools.h"'),
            "TessarontRunner/guard/GuardProxy.h": includes('#include "TessarontRunner/mcp/MCPSession.h"',
                                                           '#include "TessarontRunner/discovery/ConnectorDiscoverer.h"',
                                                           '#include "TessarontRunner/process/ChildProcess.h"'),
            "TessarontRunner/jobs/JobExecutor.h": includes('#include "TessarontRunner/agents/Agent.h"',
                                                           '#include "TessarontRunner/guard/GuardProxy.h"',
                                                           '#include "TessarontRunner/mcp/MCPSession.h"'),
            "TessarontRunner/loop/RunnerLoop.h": includes('#include "TessarontRunner/jobs/JobExecutor.h"',
                                                          '#include "TessarontRunner/guard/GuardProxy.h"'),
            "TessarontKit/service/ServiceClient.h": includes('#include "TessarontRunner/loop/RunnerLoop.h"'),
            "TessarontKit/frame/ModelFrame.h": includes("#include <string>"),
            "TessarontKit/service/ServiceFailure.h": includes('#include "TessarontKit/frame/ModelFrame.h"'),
            "TessarontKit/account/AccountModel.h": includes('#include "TessarontKit/service/ServiceClient.h"',
                                                            '#include "TessarontKit/frame/ModelFrame.h"'),
            "TessarontKit/hosting/RunnerHost.h": includes('#include "TessarontKit/frame/ModelFrame.h"'),
            "TessarontKit/computers/ComputersModel.h": includes('#include "TessarontKit/hosting/RunnerHost.h"'),
            "TessarontKit/composition/AppServices.h": includes('#include "TessarontKit/account/AccountModel.h"',
                                                         '#include "TessarontKit/computers/ComputersModel.h"'),
            "TessarontScreens/account/AccountView.h": includes('#include "TessarontKit/account/AccountModel.h"',
                                                                   "#include <QWidget>"),
            "Tessaront/main.cpp": includes('#include "TessarontScreens/account/AccountView.h"',
                                           "#include <QApplication>", '#include "simdjson.h"'),
        }
        with tempfile.TemporaryDirectory() as root:
            plant(root, tree)
            status, output = run_check(root)
        self.assertEqual(status, 0, output)

    def test_each_wrong_include_fails_naming_its_file_and_line(self):
        # name, planted files, the line the report must hold
        cases = [
            ("against the direction of the targets",
             {"foundation/json/JSON.h": includes("#include <string>", '#include "TessarontRunner/loop/RunnerLoop.h"')},
             'foundation/json/JSON.h:3: #include "TessarontRunner/loop/RunnerLoop.h": foundation may not include TessarontRunner'),
            ("the kit reaching into the screens",
             {"TessarontKit/account/AccountModel.h": includes('#include "TessarontScreens/account/AccountView.h"')},
             'TessarontKit/account/AccountModel.h:2: #include "TessarontScreens/account/AccountView.h": '
             "TessarontKit may not include TessarontScreens"),
            ("a relative path out of the folder",
             {"contracts/Records.h": includes('#include "../TessarontKit/frame/MainQueue.h"')},
             'contracts/Records.h:2: #include "../TessarontKit/frame/MainQueue.h": contracts may not include TessarontKit'),
            ("a library including the tests",
             {"TessarontRunner/loop/RunnerLoop.cpp": includes('#include "tests/support/FakeCloud.h"')},
             'TessarontRunner/loop/RunnerLoop.cpp:2: #include "tests/support/FakeCloud.h": TessarontRunner may not include from tests/'),
            ("a library including the benchmarks",
             {"foundation/json/JSON.cpp": includes('#include "bench/Documents.h"')},
             'foundation/json/JSON.cpp:2: #include "bench/Documents.h": foundation may not include from bench/'),
            ("agents including jobs",
             {"TessarontRunner/agents/Agent.h": includes('#include "TessarontRunner/jobs/JobExecutor.h"')},
             'TessarontRunner/agents/Agent.h:2: #include "TessarontRunner/jobs/JobExecutor.h": '
             "TessarontRunner/agents may not include TessarontRunner/jobs"),
            ("agents including the MCP client (another branch)",
             {"TessarontRunner/agents/Agent.cpp": includes('#include "TessarontRunner/mcp/MCPSession.h"')},
             'TessarontRunner/agents/Agent.cpp:2: #include "TessarontRunner/mcp/MCPSession.h": '
             "TessarontRunner/agents may not include TessarontRunner/mcp"),
            ("the MCP client including the guard",
             {"TessarontRunner/mcp/MCPSession.cpp": includes("", '#include "TessarontRunner/guard/GuardProxy.h"')},
             'TessarontRunner/mcp/MCPSession.cpp:3: #include "TessarontRunner/guard/GuardProxy.h": '
             "TessarontRunner/mcp may not include TessarontRunner/guard"),
            ("the MCP client including the schema tools beside it",
             {"TessarontRunner/mcp/MCPSession.cpp": includes('#include "TessarontRunner/schema/OpenAPITools.h"')},
             'TessarontRunner/mcp/MCPSession.cpp:2: #include "TessarontRunner/schema/OpenAPITools.h": '
             "TessarontRunner/mcp may not include TessarontRunner/schema"),
            ("the schema tools including discovery",
             {"TessarontRunner/schema/SchemaDocuments.cpp": includes(
                 '#include "TessarontRunner/discovery/ConnectorDiscoverer.h"')},
             'TessarontRunner/schema/SchemaDocuments.cpp:2: #include "TessarontRunner/discovery/ConnectorDiscoverer.h": '
             "TessarontRunner/schema may not include TessarontRunner/discovery"),
            ("what the connector clients share including the MCP client",
             {"TessarontRunner/connectors/ToolDescriptor.cpp": includes('#include "TessarontRunner/mcp/MCPSession.h"')},
             'TessarontRunner/connectors/ToolDescriptor.cpp:2: #include "TessarontRunner/mcp/MCPSession.h": '
             "TessarontRunner/connectors may not include TessarontRunner/mcp"),
            ("jobs including the loop",
             {"TessarontRunner/jobs/JobExecutor.cpp": includes('#include "TessarontRunner/loop/RunnerLoop.h"')},
             'TessarontRunner/jobs/JobExecutor.cpp:2: #include "TessarontRunner/loop/RunnerLoop.h": '
             "TessarontRunner/jobs may not include TessarontRunner/loop"),
            ("a runner folder outside the order",
             {"TessarontRunner/misc/Helpers.h": includes('#include "TessarontRunner/process/ChildProcess.h"')},
             'TessarontRunner/misc/Helpers.h:2: #include "TessarontRunner/process/ChildProcess.h": '
             "TessarontRunner/misc has no place in the runner's folder order"),
            ("the kit's frame including a service",
             {"TessarontKit/frame/ModelFrame.h": includes('#include "TessarontKit/service/ApiError.h"')},
             'TessarontKit/frame/ModelFrame.h:2: #include "TessarontKit/service/ApiError.h": '
             "TessarontKit/frame may not include TessarontKit/service"),
            ("a subsystem folder including the composition root",
             {"TessarontKit/computers/ComputersModel.h": includes('#include "TessarontKit/composition/AppServices.h"')},
             'TessarontKit/computers/ComputersModel.h:2: #include "TessarontKit/composition/AppServices.h": '
             "TessarontKit/computers may not include TessarontKit/composition"),
            ("the service including a subsystem folder",
             {"TessarontKit/service/ApiClient.cpp": includes('#include "TessarontKit/account/AccountText.h"')},
             'TessarontKit/service/ApiClient.cpp:2: #include "TessarontKit/account/AccountText.h": '
             "TessarontKit/service may not include TessarontKit/account"),
            ("Qt in the kit",
             {"TessarontKit/account/AccountModel.h": includes("#include <string>", "#include <QString>")},
             "TessarontKit/account/AccountModel.h:3: #include <QString...>: TessarontKit may not include Qt"),
            ("Qt in the runner, by module path",
             {"TessarontRunner/loop/RunnerLoop.cpp": includes("#include <QtCore/QThread>")},
             "TessarontRunner/loop/RunnerLoop.cpp:2: #include <QtCore...>: TessarontRunner may not include Qt"),
        ]
        for name, files, expected in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                plant(root, files)
                status, output = run_check(root)
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output)

    def test_a_screens_folder_without_its_model_folder_fails(self):
        tree = {
            "TessarontKit/account/AccountModel.h": includes("#include <string>"),
            "TessarontScreens/account/AccountView.h": includes('#include "TessarontKit/account/AccountModel.h"'),
            "TessarontScreens/controls/Palette.h": includes("#include <QColor>"),
            "TessarontScreens/welcome/WelcomeView.h": includes('#include "TessarontScreens/controls/Palette.h"'),
        }
        with tempfile.TemporaryDirectory() as root:
            plant(root, tree)
            status, output = run_check(root)
        self.assertEqual(status, 1, output)
        self.assertIn("TessarontScreens/welcome/: no folder TessarontKit/welcome/ for these screens", output)
        self.assertNotIn("TessarontScreens/account/", output)
        self.assertNotIn("TessarontScreens/controls/:", output)

    def test_a_cycle_between_folders_fails_with_the_includes_that_form_it(self):
        cases = [
            ("two folders of the foundation",
             {"foundation/json/JSON.h": includes('#include "foundation/text/UTF8.h"'),
              "foundation/text/UTF8.h": includes("#include <string>"),
              "foundation/text/TextUnits.cpp": includes("#include <string>", '#include "foundation/json/JSON.h"')},
             "cycle between folders: foundation/json -> foundation/text -> foundation/json",
             ['foundation/json/JSON.h:2: #include "foundation/text/UTF8.h"',
              'foundation/text/TextUnits.cpp:3: #include "foundation/json/JSON.h"']),
            ("two subsystems of the kit",
             {"TessarontKit/account/AccountModel.h": includes('#include "TessarontKit/service/ServiceClient.h"'),
              "TessarontKit/service/ServiceClient.cpp": includes('#include "TessarontKit/account/AccountModel.h"')},
             "cycle between folders: TessarontKit/account -> TessarontKit/service -> TessarontKit/account",
             ['TessarontKit/account/AccountModel.h:2: #include "TessarontKit/service/ServiceClient.h"',
              'TessarontKit/service/ServiceClient.cpp:2: #include "TessarontKit/account/AccountModel.h"']),
            ("three folders, a target's top among them",
             {"foundation/Error.h": includes('#include "foundation/time/Clock.h"'),
              "foundation/time/Clock.h": includes('#include "foundation/crypto/Random.h"'),
              "foundation/crypto/Random.h": includes('#include "foundation/Error.h"')},
             "cycle between folders: foundation -> foundation/time -> foundation/crypto -> foundation",
             ['foundation/Error.h:2: #include "foundation/time/Clock.h"',
              'foundation/time/Clock.h:2: #include "foundation/crypto/Random.h"',
              'foundation/crypto/Random.h:2: #include "foundation/Error.h"']),
        ]
        for name, files, cycle, lines in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                plant(root, files)
                status, output = run_check(root)
                self.assertEqual(status, 1, output)
                self.assertIn(cycle, output)
                for line in lines:
                    self.assertIn(line, output)


if __name__ == "__main__":
    unittest.main()
