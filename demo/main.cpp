#include <cstdio>

int main() {
    std::puts("Velorin demo: not built yet");
    return 0;
}
