/* Native code of someone else's that logs through the installed platform log. */
#include <log.h>

int main(void) {
    return __quendar_log_print(QUENDAR_LOG_INFO, "consumer", "logged through the installed liblog.so") > 0 ? 0 : 1;
}
