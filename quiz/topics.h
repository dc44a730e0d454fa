// The topic list of Razdel. The first line is a prompt, not a topic; "АЛСН и УКБМ"
// has the compiled-in bank, the others may have banks in files.
#pragma once

#include <array>
#include <string_view>

namespace normodoc {

inline constexpr std::array<std::string_view, 9> kTopics = {
    "Выбор темы ",
    "Правила техн. эксплуатации",
    "Инструкция по движ.поездов",
    "Инструкция по сигнализации",
    "Колесные пары",
    "Автоматические тормоза",
    "АЛСН и УКБМ",
    "ЭПК и автостоп",
    "Должностные инструкции",
};

inline constexpr std::string_view kBuiltInTopic = "АЛСН и УКБМ";

// The topics whose questions come from bank files: all but the prompt and the
// built-in one.
inline constexpr std::array<std::string_view, 7> kBankTopics = {
    kTopics[1], kTopics[2], kTopics[3], kTopics[4], kTopics[5], kTopics[7], kTopics[8],
};

}  // namespace normodoc
