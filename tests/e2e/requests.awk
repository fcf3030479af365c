# The OBD requests a program sent, one a line as "MODE" or "MODE PID" in hex ("01 0C",
# "03", "04", "02 04"), from eobd-boxsim's record of the bytes it received (one hex pair a
# line). A byte pattern alone cannot tell them apart: the box's freeze frame request for
# PID 04 is 02 02 04, which holds the clear request 02 04.
#   awk -v interface=box|elm -f requests.awk LOG
# Box: command 2 is followed by the mode and, for modes 1, 2 and 9, the PID; the other
# commands (presence, identity) print as "command NN". Adapter: each line the PC ended with
# a carriage return; AT commands print as they are, requests by their first two pairs of
# hex digits (the response count digit after them is left out). A request not yet complete
# is not printed.
{
    for (i = 1; i <= NF; i++) sent[count++] = toupper($i)
}

function obd_request(text,    mode) {
    mode = substr(text, 1, 2)
    if ((mode == "01" || mode == "02" || mode == "09") && length(text) >= 4)
        return mode " " substr(text, 3, 2)
    return mode
}

END {
    if (interface == "elm") {
        for (c = 32; c < 127; c++) char[sprintf("%02X", c)] = sprintf("%c", c)
        line = ""
        for (i = 0; i < count; i++) {
            if (sent[i] == "0D") {
                if (line ~ /^AT/) print line
                else if (line != "") print obd_request(line)
                line = ""
            } else if (sent[i] != "20") {
                line = line toupper(char[sent[i]])
            }
        }
        exit
    }
    for (i = 0; i < count;) {
        if (sent[i] != "02") {
            print "command " sent[i]
            i++
            continue
        }
        if (i + 1 >= count) exit
        mode = sent[i + 1]
        if (mode != "01" && mode != "02" && mode != "09") {
            print mode
            i += 2
            continue
        }
        if (i + 2 >= count) exit
        print mode " " sent[i + 2]
        i += 3
    }
}
