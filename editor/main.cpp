#include "editor/editor.h"

int main() { return editor_main(); }
