// browser_access.cpp: hands the game's pen targets and the access focus to the page, which shows
// them as focusable elements over the canvas for keyboard and screen-reader play.
//
// The core's focus is the one focus there is: the page's keys move it through CoreAccess, the
// page's own focus (a screen reader's, mostly) moves it through CoreFocusTarget, and the page
// puts its DOM focus wherever the core's focus then is. A description is sent only when its
// serial changed, so an idle game and a pen-only session cost nothing here. Every word the page
// says comes with it, from the words every reader of the game shares; the page only places them.
#include "platform/browser/browser_access.h"

#include <string>

#include "platform/device.h"
#include "platform/words/access_words.h"

extern "C" {
// browser_access.js: `description` is JSON, or null when only the focus may have moved.
void BrowserAccessShow(const char* description, int32_t focus);
}

namespace {

struct AccessSync {
    bool sent;            // a description went to the page
    uint32_t serial;      // the serial of the one sent last
    int32_t focus;        // the focus sent last
    DeviceTargets before; // the one sent last, for what the next one changed
    std::string json;
};

AccessSync sync{false, 0, -1, {}, {}};

// The serial as the page holds it: a number JSON carries exactly.
int32_t PageSerial(uint32_t serial) {
    return static_cast<int32_t>(serial & 0x7FFFFFFF);
}

// One character, through the append the texts use: std::string's own code for single
// characters then stays out of the program every browser visit fetches.
void Put(char c, std::string* json) {
    json->append(&c, 1);
}

void AppendString(const char* text, std::string* json) {
    if (text == nullptr) {
        *json += "null";
        return;
    }
    Put('"', json);
    for (const char* c = text; *c != '\0'; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\') {
            Put('\\', json);
            Put(static_cast<char>(byte), json);
        } else if (byte == '\n') {
            *json += "\\n";
        } else if (byte < 0x20) {
            constexpr char HEX[] = "0123456789abcdef";
            *json += "\\u00";
            Put(HEX[byte >> 4], json);
            Put(HEX[byte & 0xF], json);
        } else {
            Put(static_cast<char>(byte), json);
        }
    }
    Put('"', json);
}

// {"serial", "phase", "panel", "level", "score", "title": the dialog's name, "words": the panel's
// text as speech, "status": the counters, "news": what changed since the description before,
// "targets": [[kind, what, row, column, answers, left, top, right, bottom, words], ...]}
void Describe(const DeviceTargets& targets, const DeviceTargets* before, std::string* json) {
    json->clear();
    *json += "{\"serial\":";
    AppendDecimal(PageSerial(targets.serial), json);
    *json += ",\"phase\":";
    AppendDecimal(targets.phase, json);
    *json += ",\"panel\":";
    AppendDecimal(targets.panel, json);
    *json += ",\"level\":";
    AppendDecimal(targets.level, json);
    *json += ",\"score\":";
    AppendDecimal(targets.score, json);
    *json += ",\"title\":";
    AppendString(PanelNameWords(targets.panel), json);
    *json += ",\"words\":";
    AppendString(PanelWords(targets.panelText).c_str(), json);
    *json += ",\"status\":";
    AppendString(StatusWords(targets).c_str(), json);
    *json += ",\"news\":";
    AppendString(before != nullptr ? NewsWords(*before, targets).c_str() : "", json);
    *json += ",\"targets\":[";
    const int32_t count = targets.count < 0                    ? 0
                          : targets.count > DEVICE_MAX_TARGETS ? DEVICE_MAX_TARGETS
                                                               : targets.count;
    for (int32_t i = 0; i < count; ++i) {
        const DeviceTarget& target = targets.targets[i];
        *json += i == 0 ? "[" : ",[";
        const int32_t fields[] = {target.kind,     target.what,       target.row,
                                  target.column,   target.answers,    target.rect.left,
                                  target.rect.top, target.rect.right, target.rect.bottom};
        for (const int32_t field : fields) {
            AppendDecimal(field, json);
            Put(',', json);
        }
        AppendString(TargetWords(target).c_str(), json);
        Put(']', json);
    }
    *json += "]}";
}

} // namespace

void BrowserAccessSync() {
    const DeviceTargets* targets = CoreTargets();
    const int32_t focus = CoreFocus();
    const bool changed = !sync.sent || targets->serial != sync.serial;
    if (!changed && focus == sync.focus) {
        return;
    }
    if (changed) {
        Describe(*targets, sync.sent ? &sync.before : nullptr, &sync.json);
        sync.sent = true;
        sync.serial = targets->serial;
        sync.before = *targets;
    }
    sync.focus = focus;
    BrowserAccessShow(changed ? sync.json.c_str() : nullptr, focus);
}

void BrowserAccessSyncChanged() {
    if (sync.sent && CoreTargets()->serial == sync.serial) {
        return;
    }
    BrowserAccessSync();
}

void BrowserAccessShowAgain() {
    // No focus is ever this, so the next sync puts the focus onto the page again.
    sync.focus = -2;
}

void BrowserAccessInput(int32_t record, int32_t a, int32_t b) {
    if (record == BROWSER_ACCESS_ACTION) {
        if (a >= 0 && a <= static_cast<int32_t>(ACCESS_ESCAPE)) {
            CoreAccess(static_cast<DeviceAccessAction>(a));
        }
        return;
    }
    // An index means the target of the description the page showed: one the game has replaced
    // since (the board dealt over the start-up picture's buttons) may list another target there.
    if (b != PageSerial(CoreTargets()->serial)) {
        return;
    }
    if (record == BROWSER_ACCESS_FOCUS) {
        CoreFocusTarget(a);
    } else if (record == BROWSER_ACCESS_CLICK) {
        CoreFocusTarget(a);
        CoreAccess(ACCESS_TAP);
    }
}
