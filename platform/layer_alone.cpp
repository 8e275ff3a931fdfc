// The program each platform layer is linked into whole, with the layers below it and nothing
// else: it builds only while the layer calls nothing above it.
int main() { return 0; }
