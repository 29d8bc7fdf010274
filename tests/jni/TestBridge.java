// A stand-in for the Android host class: records every bridge call it receives. It has no
// ExitGame method, so that call must be skipped by the bridge.
public class TestBridge {
    static StringBuilder log = new StringBuilder();

    public static void signIn() { log.append("signIn;"); }
    public static void showLeaderboard() { log.append("showLeaderboard;"); }
    public static void postScore(String id, int score) { log.append("postScore:" + id + ":" + score + ";"); }
    public static void openUrl(String url) { log.append("openUrl:" + url + ";"); }

    static native int loadVersion();
    static native void runBridgeCalls(String settingsFile);

    public static void main(String[] args) {
        System.load(args[0]);
        int version = loadVersion();
        runBridgeCalls(args[1]);
        String expected = "signIn;showLeaderboard;postScore:level3:4200;openUrl:https://example.org/?q=\u041f\u0440\u0438\u0432\u0435\u0442;";
        boolean ok = version == 0x00010004 && log.toString().equals(expected);
        System.out.println("version " + Integer.toHexString(version) + ", calls " + log);
        if (!ok) {
            System.err.println("expected version 10004 and calls " + expected);
            System.exit(1);
        }
        System.out.println("bridge ok");
    }
}
