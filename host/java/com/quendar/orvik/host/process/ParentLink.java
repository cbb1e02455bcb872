package com.quendar.orvik.host.process;

import com.quendar.orvik.host.values.Verdict;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.List;

/**
 * The pipe from an orvik to each run it starts (--gl), as the run's standard
 * input: the parent passes on a signal it got by writing its name, and the
 * pipe's end is the parent's end, however it came, SIGKILL too, so that no
 * run outlives the orvik that started it.
 */
public final class ParentLink {
    /** Set in the run's environment: its standard input is the link. */
    public static final String VARIABLE = "ORVIK_PARENT_LINK";
    /** The verdicts of the tries before this one (--retry), as "crash at frame 10", apart by SEPARATOR. */
    public static final String EARLIER_TRIES = "ORVIK_EARLIER_TRIES";
    private static final String SEPARATOR = "\u001f";

    private ParentLink() {}

    /** The run's side, when VARIABLE says it has a parent: a thread that turns the link's words into signals. */
    public static void followIfStarted(InputStream in) {
        if (System.getenv(VARIABLE) == null) return;
        Thread follower = new Thread(() -> follow(in), "orvik-parent-link");
        follower.setDaemon(true);
        follower.start();
    }

    private static void follow(InputStream in) {
        BufferedReader lines = new BufferedReader(new InputStreamReader(in, StandardCharsets.US_ASCII));
        try {
            for (String line; (line = lines.readLine()) != null; ) {
                String[] word = line.split(" ");
                if (word.length == 2 && word[0].startsWith("SIG") && word[1].matches("[0-9]{1,2}")) {
                    Signals.received(new Signals.Received(word[0], Integer.parseInt(word[1]), null));
                }
            }
        } catch (IOException e) {
            // as good as its end
        }
        Signals.received(new Signals.Received("SIGHUP", 1, "the orvik that started this run ended"));
    }

    /** What the tries before this run came to, for its parent to say: none for a first try. */
    public static List<String> earlierTries() {
        String tries = System.getenv(EARLIER_TRIES);
        return tries == null || tries.isEmpty() ? List.of() : List.of(tries.split(SEPARATOR));
    }

    /** "(flaky: crash at frame 10, then pass)": a pass after these tries, as the verdict and the table say it. */
    public static String flaky(List<String> tries) {
        return "(flaky: " + String.join(", then ", tries) + ", then " + Verdict.PASS.word() + ")";
    }

    /** The value of EARLIER_TRIES for these. */
    public static String earlierTries(List<String> tries) {
        return String.join(SEPARATOR, tries);
    }

    /** The parent's side: passes the signal on to the run; false when the run is gone. */
    public static boolean pass(OutputStream toRun, Signals.Received signal) {
        try {
            toRun.write((signal.name() + " " + signal.number() + "\n").getBytes(StandardCharsets.US_ASCII));
            toRun.flush();
            return true;
        } catch (IOException e) {
            return false;
        }
    }
}
