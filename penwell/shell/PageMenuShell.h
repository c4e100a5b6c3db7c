// Connects the page menu to the start-up: the logged-in book, the data folder, the book switch and the exit.
#pragma once

void InstallPageMenuActions();
