// A program that starts and ends: what any process costs to start under the
// benchmark's conditions, with the launcher's kind (a GUI program) and its C
// runtime. Benchmark code, not product code.
int main()
{
    return 0;
}
