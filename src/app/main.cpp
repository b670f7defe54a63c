/*
 * Hands the program's arguments to the window application and returns its exit status.
 */
#include "ui/app/Application.h"

int main(int argc, char **argv)
{
    return kdd::ui::runApplication(argc, argv);
}
