// The knowledge test: questions on display, answers, scoring, the run and the draw.
#include "window/main_window.h"

namespace normodoc {

void MainForm::ShowQuestion() {}
void MainForm::ClearTicks() {}
void MainForm::VarOtvet_MouseDown(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {}
void MainForm::VarOtvet_KeyPress(int /*KeyAscii*/) {}
void MainForm::CheckAnswer() {}
void MainForm::JudgeAnswer() {}
void MainForm::Option15_Click() {}
void MainForm::Option16_Click() {}
void MainForm::Razdel_Click() {}
void MainForm::DrawRunQuestions() {}
void MainForm::NextQuestion() {}
void MainForm::SeedGenerator() {}
void MainForm::MixIntoGenerator(double /*x*/) {}
void MainForm::DrawQuestion(std::array<std::int16_t, 6>& /*list*/) {}

}  // namespace normodoc
