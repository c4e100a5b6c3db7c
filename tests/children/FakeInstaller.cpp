// A small program that the update tests sign in several ways; nothing ever runs it.
int main() { return 0; }
