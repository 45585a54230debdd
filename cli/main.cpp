// vorpel-cli: the core of Vorpel from the command line.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "vorpel-cli: not built yet\n");
    return 1;
}
