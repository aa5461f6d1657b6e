// The MERGE statement and its clauses. The clauses run first, in the order written, and
// collect the sources, the target and the markers in the run's merge settings; MERGE takes
// them, runs the merge and empties them.
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "documents/merge/MergeEngine.h"
#include "documents/merge/MergeSettings.h"
#include "foundation/ExternalFileException.h"
#include "foundation/OptionNumbers.h"
#include "language/Actions.h"
#include "language/ScriptVariable.h"

namespace {

// Keys may not be longer, so that a key never costs more than a line's worth.
constexpr int32_t kMaxKeyLength = 64 * 1024;

char FirstCharOr(const TextString& text, char fallback) {
    return text.IsEmpty() ? fallback : text.GetAt(0);
}

// Empties the settings when MERGE ends, however it ends.
class SettingsClearer {
public:
    explicit SettingsClearer(MergeSettings& settings) : settings(settings) {}
    SettingsClearer(const SettingsClearer&) = delete;
    SettingsClearer& operator=(const SettingsClearer&) = delete;
    ~SettingsClearer() { settings.Clear(); }

private:
    MergeSettings& settings;
};

}  // namespace

// MERGE FROM {FILE f | VAR v}, ... {IN | INTO | TO} {FILE f | VAR v} [START p] [END p] [ANY c]
// [ID c] [KEYSTART n] [KEYLENGTH n] [NOMARKER] [NODUPLICATE] [NOCASE] [STATUS s]
void MergeAction::Perform(ActionEnvironment& environment) {
    TextString any;
    TextString id;
    any = environment.TakeText(OptionIndex::MergeAnyAction);
    id = environment.TakeText(OptionIndex::MergeIdAction);
    // A key longer than the longest one is refused, never cut to it.
    OptionNumbers numbers;
    const int32_t keyStart =
        numbers.Whole32(environment.TakeTextInPlace(OptionIndex::MergeOffsetAction), "KEYSTART");
    const auto keyLength = static_cast<int32_t>(
        numbers.Whole(environment.TakeTextInPlace(OptionIndex::MergeLengthAction), "KEYLENGTH",
                      std::numeric_limits<int32_t>::min(), kMaxKeyLength));
    const bool noMarkers = environment.TakeFlag(OptionIndex::MergeNomarkersAction);
    const bool noDuplicates = environment.TakeFlag(OptionIndex::MergeNoduplicatesAction);
    const bool noCase = environment.TakeFlag(OptionIndex::MergeNocaseAction);
    ScriptVariable* status = environment.TakeSlot(OptionIndex::MergeStatusAction);

    auto& collected = environment.Family<MergeSettings>();
    const SettingsClearer clearer(collected);
    if (numbers.IsRefused()) {
        SetClauseText(status, numbers.Refusal());
        return;
    }
    MergeEngine::Settings settings;
    settings.keyStart = std::max(keyStart, 1) - 1;
    settings.keyLength = keyLength < 1 ? 10 : keyLength;
    settings.writeMarkers = !noMarkers;
    settings.duplicatesAllowed = !noDuplicates;
    settings.caseSensitive = !noCase;
    const char anyChar = FirstCharOr(any, '.');
    const char idChar = FirstCharOr(id, '%');
    std::vector<MergeMarker> markers;
    for (const MergeMarkerText& marker : collected.markers) {
        markers.emplace_back(marker.text, anyChar, marker.start ? idChar : '\0',
                             settings.caseSensitive, marker.start);
    }
    std::vector<MergeTextStream*> sources;
    for (const auto& source : collected.sources) {
        sources.push_back(source.get());
    }
    MergeEngine engine(std::move(sources), collected.target.get(), std::move(markers), settings);
    TextString message;
    try {
        if (engine.Run(message)) {
            message = "OK";
        }
    } catch (const ExternalFileException& error) {
        message = error.GetErrorText();
        message.Append(" [");
        message.Append(error.GetFileName());
        message.Append("]");
    }
    SetClauseText(status, message);
}

// FROM FILE f
void MergeFromFileAction::Perform(ActionEnvironment& environment) {
    TextString fileName;
    PopText(fileName);
    environment.Family<MergeSettings>().sources.push_back(
        std::make_unique<MergeTextStream>(fileName));
}

// FROM VAR v
void MergeFromVarAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* variable = PopReference();
    environment.Family<MergeSettings>().sources.push_back(
        std::make_unique<MergeTextStream>(*variable));
}

// TO FILE f
void MergeToFileAction::Perform(ActionEnvironment& environment) {
    TextString fileName;
    PopText(fileName);
    environment.Family<MergeSettings>().target = std::make_unique<MergeTextStream>(fileName);
}

// TO VAR v
void MergeToVarAction::Perform(ActionEnvironment& environment) {
    ScriptVariable* variable = PopReference();
    environment.Family<MergeSettings>().target = std::make_unique<MergeTextStream>(*variable);
}

// START pattern
void MergeStartAction::Perform(ActionEnvironment& environment) {
    MergeMarkerText marker;
    PopText(marker.text);
    marker.start = true;
    environment.Family<MergeSettings>().markers.push_back(std::move(marker));
}

// END pattern
void MergeEndAction::Perform(ActionEnvironment& environment) {
    MergeMarkerText marker;
    PopText(marker.text);
    environment.Family<MergeSettings>().markers.push_back(std::move(marker));
}
