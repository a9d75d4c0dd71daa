// The smallest useful Windows program: prints one line and exits.
#include <stdio.h>

int main()
{
    printf("minimal\n");
    return 0;
}
