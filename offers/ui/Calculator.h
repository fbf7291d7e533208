#pragma once

class Prompter;

// "Kalkulačka": starts the first desktop calculator found on the system; when there is none the
// user is told so.
void startCalculator(Prompter &prompter);
