// The wizard program on the headless backend, for whole-program tests. Commands come on standard
// input, one per event-loop turn: "click <control>", "turkish" (the Turkish switch, which no
// click can reach), "dump", and "raise <text>" / "throw", which make the event loop itself fail
// with a framework exception or with something else. Every box is printed as it is shown; at the
// end the window's state.
#include "MainMenu.h"

#include <vcl/headless.h>

#include <iostream>
#include <sstream>

namespace {

class ScriptedBackend : public vcl::HeadlessBackend {
public:
    bool ProcessEvent() override {
        std::string line;
        if (!std::getline(std::cin, line)) return false;
        std::istringstream words(line);
        std::string command, name;
        words >> command >> name;
        if (command == "click") {
            if (auto* control = dynamic_cast<TControl*>(Form1->FindComponent(name))) Click(*control);
        } else if (command == "turkish") {
            Form1->Image_TuClick(Form1);
        } else if (command == "dump") {
            Dump();
        } else if (command == "raise") {
            throw Exception(name);
        } else if (command == "throw") {
            throw 1;
        }
        return true;
    }

    static void Dump() {
        if (Form1 == nullptr) return;
        std::cout << "language " << CurrentLanguage << "\n";
        std::cout << "focus " << (Form1->ActiveControl() ? Form1->ActiveControl()->Name() : "") << "\n";
        for (int i = 0; i < Form1->ComponentCount(); ++i) {
            auto* control = dynamic_cast<TControl*>(Form1->Components(i));
            std::cout << control->Name() << " visible=" << control->Visible() << " left=" << control->Left()
                      << " caption=" << control->Caption();
            if (auto* combo = dynamic_cast<TComboBox*>(control)) {
                std::cout << " index=" << combo->ItemIndex() << " text=" << combo->Text() << " items=";
                for (int k = 0; k < combo->Items().Count(); ++k) std::cout << combo->Items()[k] << "|";
            }
            if (auto* edit = dynamic_cast<TEdit*>(control)) std::cout << " text=" << edit->Text();
            std::cout << "\n";
        }
    }
};

}  // namespace

int main() {
    ScriptedBackend backend;
    backend.OnBox = [](const vcl::Box& box) {
        std::cout << "box caption=" << box.caption << " text=" << box.text << " style=" << box.style << std::endl;
    };
    TApplication application(backend);
    Application = &application;
    static char commandLine[] = "";
    int result = WinMain(nullptr, nullptr, commandLine, SW_SHOWNORMAL);
    std::cout << "terminated " << application.Terminated() << "\n";
    ScriptedBackend::Dump();
    std::cout << "exit " << result << std::endl;
    return result;
}
