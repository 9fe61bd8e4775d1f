// Start-up step 24: the answer texts of coded values and the report texts of the chosen
// language. Both files are optional: a present file takes effect, an absent one changes nothing.
#pragma once

#include "db/dataset.h"
#include "erp/startup_state.h"

namespace velka::erp {

class LanguageFiles {
public:
    // `answerTexts` is the in-memory dataset "naioxi" the texts are loaded into.
    LanguageFiles(StartupState state, db::Dataset& answerTexts) : state_(state), answerTexts_(answerTexts) {}
    void load();

private:
    StartupState state_;
    db::Dataset& answerTexts_;
};

}  // namespace velka::erp
