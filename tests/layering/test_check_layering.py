#!/usr/bin/env python3
"""The layering check against small trees that hold one use each."""
import contextlib
import io
import os
import tempfile
import unittest

import check_layering

# (case, files of the tree, the problems expected: a text each must contain)
CASES = [
    ("a use the layering allows",
     {"lineconf/clsTapiAdd.h": '#include "platform/telephony/LineConfig.h"\n',
      "platform/telephony/LineConfig.h": ""},
     []),
    ("a platform folder including a subsystem's header",
     {"platform/speech/Voice.cpp": '#include <QString>\n#include "lineconf/clsLog.h"\n',
      "lineconf/clsLog.h": ""},
     ["platform/speech/Voice.cpp:2", "platform/speech may not use lineconf"]),
    ("the speech layer through telephony's playout interface only",
     {"platform/speech/Voice.h": '#include "platform/telephony/AudioPlayout.h"\n'
                                 '#include "platform/telephony/TelephonyCall.h"\n',
      "platform/telephony/AudioPlayout.h": "",
      "platform/telephony/TelephonyCall.h": "",
      "platform/telephony/CMakeLists.txt":
          "add_library(telephony_playout STATIC AudioPlayout.h AudioPlayout.cpp)\n"
          "add_library(telephony STATIC TelephonyCall.h TelephonyCall.cpp)\n",
      "platform/speech/CMakeLists.txt": "target_link_libraries(speech PUBLIC telephony_playout)\n"},
     ["Voice.h:2", "platform/speech may not use platform/telephony"]),
    ("a library linking a program's code",
     {"lineconf/CMakeLists.txt": "add_library(lineconf STATIC clsLog.cpp)\n"
                                 "target_link_libraries(lineconf PUBLIC Qt6::Core\n"
                                 "  callrunner_core)  # the call server\n",
      "callrunner/CMakeLists.txt": "add_library(callrunner_core STATIC clsTapi.cpp)\n"},
     ["lineconf/CMakeLists.txt:2", "callrunner_core", "lineconf may not use callrunner"]),
    ("a console test linking the call server's code",
     {"linedeck/tests/CMakeLists.txt":
          "ivr_add_test(ConsoleTest SOURCES ConsoleTest.cpp LIBRARIES linedeck_core callrunner_core GUI)\n",
      "linedeck/CMakeLists.txt": "add_library(linedeck_core STATIC ModMain.cpp)\n",
      "callrunner/CMakeLists.txt": "add_library(callrunner_core STATIC clsTapi.cpp)\n"},
     ["linedeck may not use callrunner"]),
    ("a folder's tests using the shared test support",
     {"flowcore/tests/ScriptTest.cpp": '#include "tests/support/TestEnvironment.h"\n',
      "tests/support/TestEnvironment.h": ""},
     []),
    ("a part of a library using a part below it, and the library using its parts",
     {"flowcore/script/ClsScript.cpp": '#include "flowcore/modules/ModuleObject.h"\n',
      "flowcore/tests/ModelTest.cpp": '#include "flowcore/script/ClsScript.h"\n',
      "flowcore/script/ClsScript.h": "",
      "flowcore/modules/ModuleObject.h": ""},
     []),
    ("a part of a library using a part above it",
     {"flowcore/properties/VexaProperty.cpp": '#include "flowcore/script/clsModules.h"\n',
      "flowcore/script/clsModules.h": ""},
     ["VexaProperty.cpp:1", "flowcore/properties may not use flowcore/script"]),
    ("the call server's actions using the interpreter, the line using both",
     {"callrunner/actions/PlayAction.cpp": '#include "callrunner/interpreter/Interpreter.h"\n'
                                           '#include "callrunner/kernel/StepError.h"\n',
      "callrunner/clsTapi.h": '#include "callrunner/actions/StandardActions.h"\n'
                              '#include "callrunner/interpreter/CallControl.h"\n',
      "callrunner/interpreter/Interpreter.h": "",
      "callrunner/interpreter/CallControl.h": "",
      "callrunner/actions/StandardActions.h": "",
      "callrunner/kernel/StepError.h": ""},
     []),
    ("the interpreter reaching the line object",
     {"callrunner/interpreter/Interpreter.cpp": '#include "callrunner/clsTapi.h"\n',
      "callrunner/clsTapi.h": ""},
     ["Interpreter.cpp:1", "callrunner/interpreter may not use callrunner"]),
    ("the interpreter reaching an action",
     {"callrunner/interpreter/Interpreter.cpp": '#include "callrunner/actions/PlayAction.h"\n',
      "callrunner/actions/PlayAction.h": ""},
     ["Interpreter.cpp:1", "callrunner/interpreter may not use callrunner/actions"]),
    ("the line object using the line's parts, the line using telephony",
     {"callrunner/clsTapi.h": '#include "callrunner/line/LineAddress.h"\n'
                              '#include "callrunner/line/LineStatusRow.h"\n',
      "callrunner/line/LineAddress.cpp": '#include "LineStatusRow.h"\n'
                                         '#include "callrunner/kernel/StepError.h"\n'
                                         '#include "platform/telephony/TelephonyAddress.h"\n',
      "callrunner/line/LineAddress.h": "",
      "callrunner/line/LineStatusRow.h": "",
      "callrunner/kernel/StepError.h": "",
      "platform/telephony/TelephonyAddress.h": ""},
     []),
    ("the line reaching the interpreter",
     {"callrunner/line/LineAddress.cpp": '#include "callrunner/interpreter/Interpreter.h"\n',
      "callrunner/interpreter/Interpreter.h": ""},
     ["LineAddress.cpp:1", "callrunner/line may not use callrunner/interpreter"]),
    ("the line reaching the line object",
     {"callrunner/line/LineAddress.cpp": '#include "callrunner/clsTapi.h"\n',
      "callrunner/clsTapi.h": ""},
     ["LineAddress.cpp:1", "callrunner/line may not use callrunner"]),
    ("the call session using the line and the interpreter, the line object using both",
     {"callrunner/clsTapi.h": '#include "callrunner/call/CallSession.h"\n'
                              '#include "callrunner/line/LineAddress.h"\n',
      "callrunner/call/CallSession.h": '#include "callrunner/interpreter/CallControl.h"\n'
                                       '#include "callrunner/actions/StandardActions.h"\n',
      "callrunner/call/CallSessionEvents.cpp": '#include "callrunner/line/LineAddress.h"\n',
      "callrunner/interpreter/CallControl.h": "",
      "callrunner/actions/StandardActions.h": "",
      "callrunner/line/LineAddress.h": ""},
     []),
    ("the line reaching the call session",
     {"callrunner/line/LineAddress.cpp": '#include "callrunner/call/CallSession.h"\n',
      "callrunner/call/CallSession.h": ""},
     ["LineAddress.cpp:1", "callrunner/line may not use callrunner/call"]),
    ("the call session reaching the line object",
     {"callrunner/call/CallSession.cpp": '#include "callrunner/clsTapi.h"\n',
      "callrunner/clsTapi.h": ""},
     ["CallSession.cpp:1", "callrunner/call may not use callrunner"]),
    ("the interpreter reaching the call session",
     {"callrunner/interpreter/Interpreter.cpp": '#include "callrunner/call/CallSession.h"\n',
      "callrunner/call/CallSession.h": ""},
     ["Interpreter.cpp:1", "callrunner/interpreter may not use callrunner/call"]),
    ("the interpreter reaching the line",
     {"callrunner/interpreter/Interpreter.cpp": '#include "callrunner/line/LineAddress.h"\n',
      "callrunner/line/LineAddress.h": ""},
     ["Interpreter.cpp:1", "callrunner/interpreter may not use callrunner/line"]),
    ("the call server's root composing its parts and tested by its tests",
     {"callrunner/CallServer.cpp": '#include "callrunner/clsTapi.h"\n'
                                   '#include "callrunner/kernel/StepError.h"\n',
      "callrunner/clsTapi.h": '#include "callrunner/call/CallSession.h"\n',
      "callrunner/tests/DialOutTest.cpp": '#include "callrunner/clsTapi.h"\n',
      "callrunner/call/CallSession.h": "",
      "callrunner/kernel/StepError.h": ""},
     []),
    ("a subfolder of the call server including a file of its root",
     {"callrunner/calllog/CallLogWriter.cpp": '#include "callrunner/CallServer.h"\n',
      "callrunner/CallServer.h": ""},
     ["CallLogWriter.cpp:1", "callrunner/CallServer.h is callrunner's composition root"]),
    ("the call server's kernel reaching a part above it",
     {"callrunner/kernel/StepMachine.cpp": '#include "callrunner/interpreter/Interpreter.h"\n',
      "callrunner/interpreter/Interpreter.h": ""},
     ["StepMachine.cpp:1", "callrunner/kernel may not use callrunner/interpreter"]),
    ("a library's internals included from outside its folder",
     {"callrunner/clsTapi.cpp": '#include "platform/telephony/TelephonyCall.h"\n'
                                '#include "platform/telephony/detail/SofiaTypes.h"\n',
      "platform/telephony/TelephonyCall.h": "",
      "platform/telephony/detail/SofiaTypes.h": ""},
     ["clsTapi.cpp:2", "platform/telephony/detail/SofiaTypes.h is private to platform/telephony"]),
    ("a library's internals used by its own sources and tests",
     {"platform/telephony/CallHangup.cpp": '#include "platform/telephony/detail/SofiaTypes.h"\n',
      "platform/telephony/tests/SdpTest.cpp": '#include "platform/telephony/detail/SdpOffer.h"\n',
      "platform/telephony/detail/SofiaRoot.h": '#include "SofiaTypes.h"\n',
      "platform/telephony/detail/SofiaTypes.h": "",
      "platform/telephony/detail/SdpOffer.h": ""},
     []),
    ("a relative include out of the folder",
     {"flowsmith/dialogs/FrmCommon.cpp": '#include "../../lineconf/clsGeneral.h"\n',
      "lineconf/clsGeneral.h": ""},
     ["FrmCommon.cpp:1", "a relative path"]),
    ("the designer shell's units, each including only units below it",
     {"flowsmith/shell/ProgramIdentity.h": "",
      "flowsmith/shell/ProgramIdentity.cpp": '#include "ProgramIdentity.h"\n',
      "flowsmith/shell/HelpViewer.h": "",
      "flowsmith/shell/HelpViewer.cpp": '#include "HelpViewer.h"\n#include "ProgramIdentity.h"\n',
      "flowsmith/shell/frmAppMain.h": '#include "ProgramIdentity.h"\n',
      "flowsmith/shell/frmAppMain.cpp": '#include "frmAppMain.h"\n#include "HelpViewer.h"\n',
      "flowsmith/shell/tests/HelpTest.cpp": '#include "flowsmith/shell/frmAppMain.h"\n'},
     []),
    ("a source of the designer shell including the header whose source includes its own",
     {"flowsmith/shell/HelpViewer.h": "",
      "flowsmith/shell/HelpViewer.cpp": '#include "HelpViewer.h"\n'
                                        '#include "flowsmith/shell/frmAppMain.h"\n',
      "flowsmith/shell/frmAppMain.h": "",
      "flowsmith/shell/frmAppMain.cpp": '#include "frmAppMain.h"\n#include "HelpViewer.h"\n'},
     ["include circle", "flowsmith/shell/HelpViewer -> flowsmith/shell/frmAppMain"
                        " -> flowsmith/shell/HelpViewer"]),
    ("a circle through five units of the designer shell, told once",
     {"flowsmith/shell/clsDrawLine.cpp": '#include "DesignerServices.h"\n',
      "flowsmith/shell/DesignerServices.h": "",
      "flowsmith/shell/DesignerServices.cpp": '#include "QtMessagePresenter.h"\n',
      "flowsmith/shell/QtMessagePresenter.h": "",
      "flowsmith/shell/QtMessagePresenter.cpp": '#include "frmAppMain.h"\n',
      "flowsmith/shell/frmAppMain.h": '#include "ScriptCanvas.h"\n',
      "flowsmith/shell/ScriptCanvas.h": '#include "clsDrawLine.h"\n',
      "flowsmith/shell/clsDrawLine.h": ""},
     ["an include circle of 5 files", "flowsmith/shell/DesignerServices -> "
      "flowsmith/shell/QtMessagePresenter -> flowsmith/shell/frmAppMain -> "
      "flowsmith/shell/ScriptCanvas -> flowsmith/shell/clsDrawLine -> "
      "flowsmith/shell/DesignerServices"]),
    ("the repository root on a target's include path",
     {"flowsmith/shell/CMakeLists.txt":
          "target_include_directories(flowsmith_shell PRIVATE ${CMAKE_SOURCE_DIR})\n"},
     ["a source folder on the include path"]),
]


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


class LayeringCheckTest(unittest.TestCase):
    def test_cases(self):
        for case, files, expected in CASES:
            with self.subTest(case), tempfile.TemporaryDirectory() as root:
                make_tree(root, files)
                found = list(check_layering.problems(root))
                if not expected:
                    self.assertEqual(found, [])
                    continue
                self.assertEqual(len(found), 1, found)
                for text in expected:
                    self.assertIn(text, found[0])

    def test_exit_status(self):
        for files, status in [(CASES[0][1], 0), (CASES[1][1], 1)]:
            with tempfile.TemporaryDirectory() as root:
                make_tree(root, files)
                with contextlib.redirect_stdout(io.StringIO()):
                    self.assertEqual(check_layering.main([root]), status)


if __name__ == "__main__":
    unittest.main()
