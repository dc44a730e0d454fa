// What choosing a topic of the bank files tells the user about those files, in
// Russian: the files left out for their errors, and why a topic has no questions.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "quiz/bank_set.h"

namespace normodoc {

// The files with errors that concern `topic`, each with its first error's line and
// what is wrong; and those whose topic cannot be told, each once: `told` holds those
// already named and takes the new ones. Empty when there are none.
std::string leftOutFiles(const BankSet& set, std::string_view topic, std::set<std::string>& told);

// Why `topic` has no questions: which files were read and the topics they name, the
// near misses with what differs, and the files not read for their names. Empty when
// the folder holds no file at all.
std::string whyNoQuestions(const BankSet& set, std::string_view topic);

// The panel's text for a topic without questions, and where its bank goes.
std::string noQuestionsYet(std::string_view topic, const std::string& folder);

}  // namespace normodoc
