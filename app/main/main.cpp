// Until the main window exists the program says what it can do so far.
#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::setlocale(LC_NUMERIC, "C");
  std::printf("Vantrel 4.1.0.2\n");
  std::printf("This build holds the window-free foundation: the archive, text\n"
              "conversion, number formatting, the log and the memory pool.\n"
              "The main window arrives with the application shell.\n");
  return 0;
}
