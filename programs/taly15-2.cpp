// The rebuild utility. Its work is the rebuild module's; until that module has an entry the
// program ends at once, as TALY15 expects of it, leaving every file as it is.
int main() { return 0; }
