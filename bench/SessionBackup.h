/*
 * Builds the backup text in memory: the version key first, then four formatted pieces for each
 * session, all made in one buffer and appended in turn. The content depends only on the session
 * count, so runs with equal counts read the same input.
 */
#pragma once
// A ".reg" backup (REGEDIT4, CR LF) of QMV 3.1.0 with N sessions "S00000", "S00001", ... of 20
// values each, "S00000" current: about 800 bytes a session. The import benchmarks read it.
#include <cstdio>
#include <string>

namespace zelbench {

inline std::string makeSessionBackup(int sessions) {
    std::string text =
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.\\QMV"
        "\\3.1.0]\r\n\"CurrentSession\"=\"S00000\"\r\n";
    // Each piece must fit in 255 characters, as snprintf cuts a longer one without an error.
    char buf[256];
    for (int i = 0; i < sessions; ++i) {
        std::snprintf(buf, sizeof buf,
                      "\r\n[HKEY_CURRENT_USER\\Software\\Veltrane Systems Inc.\\QMV\\3.1.0\\"
                      "Sessions\\S%05d]\r\n",
                      i);
        text += buf;
        std::snprintf(buf, sizeof buf,
                      "\"Protocol\"=\"TCPIP\"\r\n\"User\"=\"OPER.U%d\"\r\n"
                      "\"Password\"=\"8C9FD5945B1D920ED4B59D28\"\r\n\"PasswordStored\"=\"1\"\r\n"
                      "\"PasswordMask\"=\"CVCVCN\"\r\n\"TimeBase\"=\"LCT\"\r\n"
                      "\"Host_IP_Addr\"=\"10.%d.%d.%d\"\r\n\"IPv6Mode\"=\"0\"\r\n",
                      i, i / 65536, (i / 256) % 256, i % 256);
        text += buf;
        // Ports run from 1024 to 2023 and then repeat, written as eight hex digits: session 5 has
        // 1029, so dword:00000405.
        std::snprintf(buf, sizeof buf,
                      "\"TcpIp_Port\"=dword:%08x\r\n\"Timeout\"=dword:001b7740\r\n"
                      "\"TraceLevel\"=dword:00000000\r\n\"Max_Msg\"=dword:00004000\r\n"
                      "\"Max_Packet\"=dword:00004000\r\n\"HeartBeat\"=dword:00000000\r\n",
                      1024 + i % 1000);
        text += buf;
        // The sound path keeps doubled backslashes in the text, since quoted values in this format
        // escape them while key lines do not.
        std::snprintf(buf, sizeof buf,
                      "\"Server\"=\"$ZGW%d\"\r\n\"Encryption\"=\"0\"\r\n"
                      "\"QmvMemoryPool\"=\"2500\"\r\n\"Comment_Remarks\"=\"Session %d of the "
                      "backup\"\r\n\"Snd CI Play\"=\"C:\\\\Sounds\\\\1-01-Horn.wav\"\r\n"
                      "\"AutoLogoff\"=\"30\"\r\n",
                      i % 10, i);
        text += buf;
    }
    return text;
}

}  // namespace zelbench
