// The target that parses the Qt headers every test reads, once for all of them.
int main()
{
    return 0;
}
