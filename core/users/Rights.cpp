/*
 * Both guards test one right of the session's user; a missing right shows the shared refusal text
 * and returns false.
 */
#include "core/users/Rights.h"

#include "core/Prompter.h"
#include "core/Session.h"

bool checkRight(Session &s, Module m, Access a)
{
    if (s.user.may(m, a))
        return true;
    s.prompter.information(kRefusalText);
    return false;
}

bool checkRight(Session &s, Permission p)
{
    if (s.user.has(p))
        return true;
    s.prompter.information(kRefusalText);
    return false;
}
