// The JSON Schema of the final report that both agents must follow.
#include "TessarontRunner/agents/ReportSchema.h"

namespace tessaront::ReportSchema {

// One compact line of ASCII JSON, split here only for reading; the pieces join without
// any white space between them.
const std::string_view text =
    R"({"type":"object","additionalProperties":false,"required":["title","summary","findings","expected","next","metrics","evidence","escalations","replies","hypotheses","verdicts","audits"],"properties":{"title":{"type":"string","description":"One line for the journal: the main result of this run."},)"
    R"("summary":{"type":"string","description":"What you did and what you found, in a few lines."},)"
    R"("findings":{"type":["string","null"],"description":"What you found, with numbers; null when nothing."},)"
    R"("expected":{"type":["string","null"],"description":"What you expected to find, to compare with the findings."},)"
    R"("next":{"type":["string","null"],"description":"What should happen next, and who does it."},)"
    R"("metrics":{"type":"array","description":"Numbers you measured in this run. Empty when none.","items":{"type":"object","additionalProperties":false,"required":["name","value","unit"],"properties":{"name":{"type":"string"},)"
    R"("value":{"type":"number"},)"
    R"("unit":{"type":["string","null"]}}}},)"
    R"("evidence":{"type":"array","description":"What backs the findings: a PR, a query, a file. A link when there is one.","items":{"type":"object","additionalProperties":false,"required":["label","url"],"properties":{"label":{"type":"string"},)"
    R"("url":{"type":["string","null"],"description":"An http(s) link."}}}},)"
    R"("escalations":{"type":"array","description":"Decisions only a person may take. Empty when there are none.","items":{"type":"object","additionalProperties":false,"required":["verdict","whatWasDone","question","options","recommendation","ifNoAnswer","evidence","urgent"],"properties":{"verdict":{"type":"string","description":"One line on top."},)"
    R"("whatWasDone":{"type":["string","null"]},)"
    R"("question":{"type":"string"},)"
    R"("options":{"type":"array","description":"Two or three.","items":{"type":"object","additionalProperties":false,"required":["label","consequences","reversible","cost"],"properties":{"label":{"type":"string"},)"
    R"("consequences":{"type":"string"},)"
    R"("reversible":{"type":"boolean"},)"
    R"("cost":{"type":["string","null"]}}}},)"
    R"("recommendation":{"type":["string","null"]},)"
    R"("ifNoAnswer":{"type":["string","null"]},)"
    R"("evidence":{"type":"array","items":{"type":"string","description":"An http(s) link."}},)"
    R"("urgent":{"type":"boolean"}}}},)"
    R"("replies":{"type":"array","description":"One reply per message from the person: what you did about it, or why you did not. Empty when this run had no messages.","items":{"type":"object","additionalProperties":false,"required":["messageId","text"],"properties":{"messageId":{"type":"string"},)"
    R"("text":{"type":"string"}}}},)"
    R"("hypotheses":{"type":"array","description":"Up to three hypotheses to propose for the week. Only the PM role proposes; others leave it empty.","items":{"type":"object","additionalProperties":false,"required":["title","evidence","change","metric","expect","window","stopIf","qualitative","cost"],"properties":{"title":{"type":"string","description":"One line: the change and its aim."},)"
    R"("evidence":{"type":"string","description":"What in the journal and data points to it."},)"
    R"("change":{"type":"string","description":"What exactly changes in the product."},)"
    R"("metric":{"type":["string","null"],"description":"The metric it should move."},)"
    R"("expect":{"type":["string","null"],"description":"The result that counts as success."},)"
    R"("window":{"type":["string","null"],"description":"How long or how many people to wait."},)"
    R"("stopIf":{"type":["string","null"],"description":"The result that stops it early."},)"
    R"("qualitative":{"type":["string","null"],"description":"People's answers that count too."},)"
    R"("cost":{"type":["string","null"],"description":"Money or risk, or \"costs nothing\"."}}}},)"
    R"("verdicts":{"type":"array","description":"Only the analyst role: a verdict on an approved hypothesis whose window has ended, strictly by its criteria.","items":{"type":"object","additionalProperties":false,"required":["hypothesisId","status","note"],"properties":{"hypothesisId":{"type":"string"},)"
    R"("status":{"type":"string","enum":["kept","rolled_back","inconclusive"]},)"
    R"("note":{"type":"string","description":"The numbers behind the verdict."}}}},)"
    R"("audits":{"type":"array","description":"Only the auditor role: a note on a verdict, checked against the raw data.","items":{"type":"object","additionalProperties":false,"required":["hypothesisId","note"],"properties":{"hypothesisId":{"type":"string"},)"
    R"("note":{"type":"string"}}}}}})";

}
