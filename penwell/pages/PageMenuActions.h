// What the page menu asks of the program around it: the logged-in book, the book switch and the exit.
#pragma once
#include <string>

class CSqlite;

struct PageMenuActions {
    std::wstring (*currentBook)() = nullptr;                // the logged-in book's name
    std::wstring (*dataFolder)() = nullptr;                 // the folder of the books
    void (*switchToBook)(const std::wstring& name) = nullptr;  // remembers the book and restarts into its login
    void (*exitProgram)() = nullptr;                         // frees the single-instance mutex and quits
    CSqlite* (*templateCatalogue)() = nullptr;               // the system database with the templates
};

void SetPageMenuActions(const PageMenuActions& actions);
const PageMenuActions& GetPageMenuActions();

// The book switch chosen in the switcher, run later by the page window; a run without one does nothing.
void QueueBookSwitch(const std::wstring& name);
void RunQueuedBookSwitch();
