// kvindal-sourceread: reads one source file for the program in a process of its own, so that a
// broken file cannot take the program down with the reading library. Started by IsolatedReader.
#include "import/IsolatedReader.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return import::runSourceReadHelper(app.arguments().mid(1));
}
